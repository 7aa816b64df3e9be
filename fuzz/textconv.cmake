# The text decoders and encoders on arbitrary bytes, into caller buffers of chosen sizes.
lumen_add_fuzz(textconv
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/textconv_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/engine/text/TextConversion.cpp
  LIBS reader_engine_text_headers platform Qt6::Core5Compat)
