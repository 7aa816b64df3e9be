lumen_add_fuzz(websearch SOURCES ${CMAKE_SOURCE_DIR}/fuzz/websearch_fuzz.cpp LIBS player_ui player_core platform)
