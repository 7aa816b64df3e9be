# Structured page layout: entry XML of the book vocabulary and its attributes, generated from the
# input bytes, built into the document tree, flattened, and paged forward and back in every layout
# mode with the page drawn onto a checking canvas.
lumen_add_fuzz(tlflayout SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tlflayout_fuzz.cpp LIBS reader_structured reader_engine testsupport_xml testsupport_pictures)
