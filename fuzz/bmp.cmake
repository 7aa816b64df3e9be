# BMP files through the loader and on to planar images: file and information headers, colour
# tables, RLE8 and RLE4 streams, bit fields; the planar image goes back to a DIB and again to planes.
lumen_add_fuzz(bmp SOURCES ${CMAKE_SOURCE_DIR}/fuzz/bmp_fuzz.cpp LIBS reader_codecs)
