# Coded bit planes: the arithmetic decoder over any bytes, through the whole-plane and the block
# drivers.
lumen_add_fuzz(bitplane SOURCES ${CMAKE_SOURCE_DIR}/fuzz/bitplane_fuzz.cpp LIBS reader_codecs)
