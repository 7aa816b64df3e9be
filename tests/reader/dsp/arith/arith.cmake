# The element-wise arithmetic members against exact 128-bit models, one harness over every member.
lumen_add_gtest(reader_dsp_arith_test
  SOURCES ${TEST_DIR}/ElementWiseMembers.cpp ${TEST_DIR}/ElementWiseTest.cpp ${TEST_DIR}/DotAbsTest.cpp ${TEST_DIR}/DivConstTest.cpp
  ${TEST_DIR}/NormsTest.cpp ${TEST_DIR}/SquareThresholdTest.cpp
  LIBS reader_dsp
  LABELS dsp)
