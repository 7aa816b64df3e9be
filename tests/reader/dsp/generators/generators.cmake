# The signal generators against double references, their stated cases and themselves (state
# carried across calls); the generated tables against their formulas.
lumen_add_gtest(reader_dsp_generators_test
  SOURCES ${TEST_DIR}/ToneGeneratorTest.cpp ${TEST_DIR}/TriangleGeneratorTest.cpp ${TEST_DIR}/RandomGeneratorTest.cpp
  LIBS reader_dsp
  LABELS dsp)
if(TARGET dsptables AND NOT LUMEN_FUZZ)
  add_test(NAME reader_dsp_generator_tables
    COMMAND dsptables --check generators ${CMAKE_SOURCE_DIR}/reader/dsp/generators/GeneratorTables.cpp)
  set_tests_properties(reader_dsp_generator_tables PROPERTIES LABELS dsp)
endif()
