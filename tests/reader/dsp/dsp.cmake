# The FIR core of the sound path (plain, pair and vector kernels) against a direct-form reference
# of its arithmetic, and the zero fill.
lumen_add_gtest(reader_dsp_test
  SOURCES ${TEST_DIR}/FirFilter16sTest.cpp
  LIBS reader_dsp testsupport_dsp
  LABELS dsp)
