# The window functions and their fixed-point routines against double-precision formulas.
lumen_add_gtest(reader_dsp_window_test
  SOURCES ${TEST_DIR}/WindowTest.cpp ${TEST_DIR}/WindowMathTest.cpp
  LIBS reader_dsp testsupport_dsp
  LABELS dsp)
