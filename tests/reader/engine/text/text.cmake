# Japanese text conversion and the engine's EUC-JP literals. The sources are compiled in directly
# so that these tests do not wait on the rest of the engine library.
lumen_add_gtest(textconv_test
  SOURCES ${TEST_DIR}/TextConversionTest.cpp ${TEST_DIR}/EngineLiteralsTest.cpp
          ${CMAKE_SOURCE_DIR}/reader/engine/text/TextConversion.cpp
          ${CMAKE_SOURCE_DIR}/reader/engine/text/EngineLiterals.cpp
  LIBS reader_engine_headers testsupport_engine platform Qt6::Core5Compat
  LABELS wp1 textconv)
