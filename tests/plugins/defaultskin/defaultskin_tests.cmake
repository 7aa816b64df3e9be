# The default skin: layout and hit tests, drawing probes on offscreen pixmaps, and the built
# plug-in loaded by the player's plug-in manager.
lumen_add_gtest(defaultskin_layout_test
  SOURCES ${TEST_DIR}/DefaultSkinLayoutTest.cpp
  LIBS defaultskin
  LABELS skin)
