lumen_add_fuzz(readahead SOURCES ${CMAKE_SOURCE_DIR}/fuzz/readahead_fuzz.cpp LIBS player_core)
