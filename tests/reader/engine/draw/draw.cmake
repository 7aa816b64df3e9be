# Drawing context, glyph drawing and port layer, all on offscreen page images.
lumen_add_gtest(drawing_test
  SOURCES ${TEST_DIR}/DrawContextTest.cpp ${TEST_DIR}/GlyphDrawTest.cpp ${TEST_DIR}/PortLayerTest.cpp
          ${TEST_DIR}/GlyphCacheTest.cpp
  LIBS reader_engine testsupport_engine platform
  LABELS drawing)
