# The scan of a TEC font folder (names, order, files, folders and links built from the input), with
# each catalogued font loaded. The font library is compiled in, as for tecfont.
lumen_add_fuzz(tecfolder SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tecfolder_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/engine/fonts/TecFont.cpp
  LIBS reader_engine_fonts_headers platform)
