lumen_add_fuzz(tune_attributes SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tune_attributes_fuzz.cpp LIBS player_library player_core)
