# The player's playlist files (".m3u", EUC-JP paths one a line) as the library services read and
# write them.
lumen_add_fuzz(playlist SOURCES ${CMAKE_SOURCE_DIR}/fuzz/playlist_fuzz.cpp LIBS player_core)
