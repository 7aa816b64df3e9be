# The CCF frame header and length-table readers: version, the field at 41, the fields and runs of a
# base frame.
lumen_add_fuzz(ccf_frame_header SOURCES ${CMAKE_SOURCE_DIR}/fuzz/ccf_frame_header_fuzz.cpp LIBS reader_codecs)
