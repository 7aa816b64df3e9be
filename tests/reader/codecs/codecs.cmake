# The image codecs: planar images, the CCF byte stream and frame headers, the MQ table, the JBIG2
# generic-region decoder (against the test writer, the fixture generator ccfgen and the system's
# jbig2dec) and bit-plane layers.
find_package(JPEG REQUIRED)
lumen_add_gtest(codecs_test
  SOURCES ${TEST_DIR}/PlanarImageTest.cpp ${TEST_DIR}/CcfStreamTest.cpp ${TEST_DIR}/MqTablesTest.cpp
          ${TEST_DIR}/Jbig2DecoderTest.cpp ${TEST_DIR}/Jbig2OracleTest.cpp ${TEST_DIR}/BitPlaneLayerTest.cpp
          ${TEST_DIR}/GeneratorCorpusTest.cpp ${TEST_DIR}/CcfPlaneLayerTest.cpp ${TEST_DIR}/Jbig2TestDecode.h
          ${TEST_DIR}/CcfJpegTest.cpp ${TEST_DIR}/CcfColourTest.cpp ${TEST_DIR}/CcfFrameTest.cpp
          ${TEST_DIR}/CcfLayersTest.cpp ${TEST_DIR}/CcfDecodeTest.cpp ${TEST_DIR}/CcfTestPictures.h
          ${TEST_DIR}/CcfCorpusTest.cpp ${TEST_DIR}/CorpusFiles.h
  LIBS reader_codecs writers_ccf JPEG::JPEG
  LABELS codecs)
if(TARGET codecs_test)
  add_dependencies(codecs_test ccfgen ccfdecode)
  target_compile_definitions(codecs_test PRIVATE LUMEN_CCFGEN="$<TARGET_FILE:ccfgen>"
    LUMEN_CCFDECODE="$<TARGET_FILE:ccfdecode>")
endif()
