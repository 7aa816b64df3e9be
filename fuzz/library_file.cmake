lumen_add_fuzz(library_file SOURCES ${CMAKE_SOURCE_DIR}/fuzz/library_file_fuzz.cpp LIBS player_library player_core)
