# The encoder-side coding tools of the image codecs: the bilevel arithmetic coder and the bit-plane
# drivers over it, the level-subset tables, block palette coding and the grid section.
lumen_add_gtest(codecs_coding_test
  SOURCES ${TEST_DIR}/ArithmeticCoderTest.cpp ${TEST_DIR}/BitPlaneCodingTest.cpp
          ${TEST_DIR}/SubsetTablesTest.cpp ${TEST_DIR}/BlockSubsetCodingTest.cpp
  LIBS reader_codecs
  LABELS codecs)
