# The book display record: the input is read as one record at the start of a buffer.
lumen_add_fuzz(displayrecord SOURCES ${CMAKE_SOURCE_DIR}/fuzz/displayrecord_fuzz.cpp LIBS reader_structured)
