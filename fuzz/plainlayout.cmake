# Plain-text page layout over arbitrary bytes: composition, measuring and drawing a page in every
# layout mode onto an offscreen page image.
lumen_add_fuzz(plainlayout SOURCES ${CMAKE_SOURCE_DIR}/fuzz/plainlayout_fuzz.cpp LIBS reader_engine)
