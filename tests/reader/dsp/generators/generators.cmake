# The signal generators against double references, their stated cases and themselves (state
# carried across calls). The generated tables are checked with the others by
# reader_dsp_tables_current.
lumen_add_gtest(reader_dsp_generators_test
  SOURCES ${TEST_DIR}/ToneGeneratorTest.cpp ${TEST_DIR}/TriangleGeneratorTest.cpp ${TEST_DIR}/RandomGeneratorTest.cpp
  LIBS reader_dsp
  LABELS dsp)
