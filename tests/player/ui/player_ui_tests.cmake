# The player's windows and dialogs: the Smartplay options dialog and the application object.
lumen_add_gtest(player_smartplay_dialog_test
  SOURCES ${TEST_DIR}/DlgRandomOptTest.cpp
  LIBS player_ui platform_widgets testsupport_player
  LABELS playerstate)

lumen_add_gtest(player_application_object_test
  SOURCES ${TEST_DIR}/QPEAppCustomTest.cpp
  LIBS player_ui testsupport_player
  LABELS playerstate)

# The remote control's buttons as playback commands.
lumen_add_gtest(player_remote_control_test
  SOURCES ${TEST_DIR}/RemoteControlTest.cpp
  LIBS player_ui
  LABELS playerstate)
