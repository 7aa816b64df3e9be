# Structured page layout: entry XML of the book vocabulary and its attributes, generated from the
# input bytes (long entries cut into segments and parsed window by window), built into the
# document tree, flattened, and paged forward and back with every page drawn in each layout mode
# onto a checking canvas.
lumen_add_fuzz(tlflayout SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tlflayout_fuzz.cpp LIBS reader_structured reader_engine testsupport_xml writers_container writers_pictures)
