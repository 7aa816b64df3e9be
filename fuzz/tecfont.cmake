# The font library is compiled into the target itself so that libFuzzer's coverage instrumentation
# reaches it (it needs nothing but the standard library and the byte-order readers).
lumen_add_fuzz(tecfont SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tecfont_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/engine/fonts/TecFont.cpp
  LIBS reader_engine_fonts_headers platform)
