# Whole CCF pictures through the decode entry: header, frame lengths and runs, kinds, masks and
# patches, region layers of both versions, layer blocks, plane streams and the JPEG inside.
lumen_add_fuzz(ccf_decode SOURCES ${CMAKE_SOURCE_DIR}/fuzz/ccf_decode_fuzz.cpp LIBS reader_codecs)
