# The default skin: layout and hit tests, drawing probes on offscreen pixmaps, and the built
# plug-in loaded by the player's plug-in manager.
lumen_add_gtest(defaultskin_layout_test
  SOURCES ${TEST_DIR}/DefaultSkinLayoutTest.cpp
  LIBS defaultskin
  LABELS skin)
lumen_add_gtest(defaultskin_draw_test
  SOURCES ${TEST_DIR}/DefaultSkinDrawTest.cpp
  LIBS defaultskin
  LABELS skin)

if(TARGET vxdefskinplugin AND TARGET player_core)
  lumen_add_gtest(defaultskin_load_test
    SOURCES ${TEST_DIR}/SkinPluginLoadTest.cpp
    LIBS player_core plugins_api Qt6::Gui
    LABELS skin)
  if(TARGET defaultskin_load_test)
    add_dependencies(defaultskin_load_test vxdefskinplugin)
  endif()
endif()

# A process without a GUI application (no offscreen platform either) loads the skin safely.
if(TARGET vxdefskinplugin AND TARGET player_core)
  lumen_add_gtest(defaultskin_headless_test
    SOURCES ${TEST_DIR}/SkinWithoutGuiTest.cpp
    LIBS player_core plugins_api Qt6::Gui
    LABELS skin)
  if(TARGET defaultskin_headless_test)
    add_dependencies(defaultskin_headless_test vxdefskinplugin)
  endif()
endif()
