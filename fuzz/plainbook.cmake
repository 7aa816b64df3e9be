# Plain-text books of arbitrary bytes: opened from a file, laid out and paged forward and back,
# jumped through by percentage, to the end and to the top, in every layout mode.
lumen_add_fuzz(plainbook SOURCES ${CMAKE_SOURCE_DIR}/fuzz/plainbook_fuzz.cpp LIBS reader_engine Qt6::Gui)
