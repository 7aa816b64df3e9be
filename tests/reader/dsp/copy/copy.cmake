# Copy, fill, resampling and block statistics of 16-bit blocks.
lumen_add_gtest(reader_dsp_copy_test
  SOURCES ${TEST_DIR}/CopyTest.cpp
  LIBS reader_dsp
  LABELS dsp)
