# The XML reader of structured-book text and its document tree, over books held in memory.
lumen_add_gtest(xmlreader_test
  SOURCES ${TEST_DIR}/XmlReaderTest.cpp
  LIBS reader_engine testsupport_xml testsupport_engine
  LABELS xml)

lumen_add_gtest(documenttree_test
  SOURCES ${TEST_DIR}/DocumentTreeTest.cpp
  LIBS reader_engine testsupport_xml testsupport_engine
  LABELS xml)
