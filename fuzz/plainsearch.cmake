# Plain-text search and page selection over a book of arbitrary bytes: keys taken from the book,
# searched forward and backward across blocks; presses, drags and releases over the page.
lumen_add_fuzz(plainsearch SOURCES ${CMAKE_SOURCE_DIR}/fuzz/plainsearch_fuzz.cpp LIBS reader_engine Qt6::Gui)
