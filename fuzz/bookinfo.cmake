# A book's bibliography XML as the book-information view reads it into the document tree.
lumen_add_fuzz(bookinfo SOURCES ${CMAKE_SOURCE_DIR}/fuzz/bookinfo_fuzz.cpp LIBS reader_structured reader_engine toolsupport_xml)
