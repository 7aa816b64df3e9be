lumen_add_fuzz(playlist_files SOURCES ${CMAKE_SOURCE_DIR}/fuzz/playlist_files_fuzz.cpp LIBS player_library player_core)
