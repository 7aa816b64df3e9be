# The FIR, IIR and LMS filters against models of their integer rules, double filters and each
# other (vector against one-sample members).
lumen_add_gtest(reader_dsp_filters_test
  SOURCES ${TEST_DIR}/FirFamily16sTest.cpp ${TEST_DIR}/IirFilter16sTest.cpp ${TEST_DIR}/LmsFilter16sTest.cpp
  LIBS reader_dsp testsupport_dsp
  LABELS dsp)
