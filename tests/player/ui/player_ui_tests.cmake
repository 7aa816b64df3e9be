# The player's windows and dialogs: the Smartplay options dialog, the application object and the
# dialog that edits the library limit.
lumen_add_gtest(player_smartplay_dialog_test
  SOURCES ${TEST_DIR}/DlgRandomOptTest.cpp
  LIBS player_ui platform_widgets testsupport_player
  LABELS playerstate)

lumen_add_gtest(player_application_object_test
  SOURCES ${TEST_DIR}/QPEAppCustomTest.cpp
  LIBS player_ui testsupport_player
  LABELS playerstate)

lumen_add_gtest(player_library_limit_dialog_test
  SOURCES ${TEST_DIR}/DlgLimLibraryTest.cpp
  LIBS player_ui testsupport_player
  LABELS library)
