# JBIG2 files and plane streams: the file and segment headers, page and region information, the
# arithmetically coded data and the plane-stream lengths table.
lumen_add_fuzz(jbig2 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/jbig2_fuzz.cpp LIBS reader_codecs)
