# The frame decoder's fuzz target is named mp3frame_decode: in fuzz builds the libFuzzer binary
# takes the target's name, and "mp3frame" is the library's.
if(TARGET mp3frame)
  lumen_add_fuzz(mp3frame_decode SOURCES ${CMAKE_SOURCE_DIR}/fuzz/mp3frame_decode_fuzz.cpp LIBS mp3frame)
endif()
