# The font library is compiled into the target itself so that libFuzzer's coverage instrumentation
# reaches it (it needs nothing but the standard library).
lumen_add_fuzz(tecfont SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tecfont_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/engine/TecFont.cpp
  LIBS reader_engine_headers)
