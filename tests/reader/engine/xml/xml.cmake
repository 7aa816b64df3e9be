# The XML reader of structured-book text and its document tree, over books held in memory.
lumen_add_gtest(xmlreader_test
  SOURCES ${TEST_DIR}/XmlReaderTest.cpp
  LIBS reader_engine toolsupport_xml testsupport_engine
  LABELS xml)

lumen_add_gtest(documenttree_test
  SOURCES ${TEST_DIR}/DocumentTreeTest.cpp
  LIBS reader_engine toolsupport_xml testsupport_engine
  LABELS xml)

# Compares the reader with Python's expat parser through tools/xml-oracle/expat_events.py.
lumen_add_gtest(xmloracle_test
  SOURCES ${TEST_DIR}/XmlOracleTest.cpp
  LIBS reader_engine toolsupport_xml testsupport_xml Qt6::Core
  LABELS xml)
