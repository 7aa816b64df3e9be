# The grid section of palette-coded level planes: grid counts and sizes, the marker, the blocks'
# level counts and records; a section read back is decoded over a small coded plane.
lumen_add_fuzz(gridsection SOURCES ${CMAKE_SOURCE_DIR}/fuzz/gridsection_fuzz.cpp LIBS reader_codecs)
