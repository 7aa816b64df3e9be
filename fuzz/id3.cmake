lumen_add_fuzz(id3 SOURCES ${CMAKE_SOURCE_DIR}/fuzz/id3_fuzz.cpp LIBS mp3plugin_id3 plugins_api Qt6::Core5Compat)
