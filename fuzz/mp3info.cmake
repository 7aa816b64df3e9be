lumen_add_fuzz(mp3info SOURCES ${CMAKE_SOURCE_DIR}/fuzz/mp3info_fuzz.cpp LIBS mp3plugin_core)
