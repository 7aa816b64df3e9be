# File names as the file system gives them: bytes in no particular encoding.
lumen_add_fuzz(filenames SOURCES ${CMAKE_SOURCE_DIR}/fuzz/filenames_fuzz.cpp LIBS platform)
