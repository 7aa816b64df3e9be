# Pictures of structured books: the PNG, JPEG and CCF header probes and the decoders behind them,
# with the quarter turn and scaling of what decodes.
lumen_add_fuzz(tlfimage SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tlfimage_fuzz.cpp LIBS reader_structured reader_engine Qt6::Gui)
