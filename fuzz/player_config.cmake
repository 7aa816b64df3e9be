lumen_add_fuzz(player_config SOURCES ${CMAKE_SOURCE_DIR}/fuzz/player_config_fuzz.cpp LIBS player_core)
