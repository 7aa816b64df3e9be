lumen_add_fuzz(mp3stream SOURCES ${CMAKE_SOURCE_DIR}/fuzz/mp3stream_fuzz.cpp LIBS mp3plugin_core)
