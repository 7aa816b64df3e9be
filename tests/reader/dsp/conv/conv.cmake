# Convolution, correlation and wide division against naive sums and exact division.
lumen_add_gtest(reader_dsp_conv_test
  SOURCES ${TEST_DIR}/Convolution16sTest.cpp ${TEST_DIR}/Correlation16sTest.cpp
  LIBS reader_dsp testsupport_dsp
  LABELS dsp)
