# Structured-book text as the XML reader and the document tree read it from a container entry:
# window, target and full passes, then the walkers and accessors over the tree.
lumen_add_fuzz(xmltree SOURCES ${CMAKE_SOURCE_DIR}/fuzz/xmltree_fuzz.cpp LIBS reader_engine toolsupport_xml)
