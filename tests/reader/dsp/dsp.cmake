# The 16-bit signal primitives against a direct-form reference of their arithmetic.
lumen_add_gtest(reader_dsp_test
  SOURCES ${TEST_DIR}/FirFilter16sTest.cpp
  LIBS reader_dsp
  LABELS dsp)
