# The encoder-side analysis of level planes: region labelling (against a breadth-first flood
# fill), window joins (against a scan of every window), label tables, masked filling and merging.
lumen_add_gtest(codecs_analysis_test
  SOURCES ${TEST_DIR}/RegionLabellingTest.cpp ${TEST_DIR}/LabelImagesTest.cpp ${TEST_DIR}/LabelJoinTest.cpp
          ${TEST_DIR}/LabelTablesTest.cpp ${TEST_DIR}/LevelRegionsTest.cpp ${TEST_DIR}/RandomPlanes.h
  LIBS reader_codecs
  LABELS codecs)
