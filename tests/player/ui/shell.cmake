# The player's main window: caption, menus, close sequence and document hand-over, offscreen.
lumen_add_gtest(player_main_window_test
  SOURCES ${TEST_DIR}/TuneDeckWindowTest.cpp
  LIBS player_ui testsupport_player Qt6::Test
  LABELS playerstate)
