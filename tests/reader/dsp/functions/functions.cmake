# Exponential, logarithms and square roots against long double, and their tables against their
# formulas (reader_dsp_tables_current: the checked-in tables are what tools/dsptables writes).
lumen_add_gtest(reader_dsp_functions_test
  SOURCES ${TEST_DIR}/FunctionsTest.cpp ${TEST_DIR}/TablesTest.cpp
  LIBS reader_dsp
  LABELS dsp)
if(NOT LUMEN_FUZZ AND TARGET dsptables)
  add_test(NAME reader_dsp_tables_current COMMAND dsptables --check ${CMAKE_SOURCE_DIR})
  set_tests_properties(reader_dsp_tables_current PROPERTIES LABELS dsp)
endif()
