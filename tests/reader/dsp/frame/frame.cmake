# The signal library's shared rules (saturation, scale factor, 64-bit shifts, bit counts, version
# records) against 128-bit models.
lumen_add_gtest(reader_dsp_frame_test
  SOURCES ${TEST_DIR}/DspFrameTest.cpp
  LIBS reader_dsp
  LABELS dsp)
