lumen_add_fuzz(library_limit SOURCES ${CMAKE_SOURCE_DIR}/fuzz/library_limit_fuzz.cpp LIBS player_library)
