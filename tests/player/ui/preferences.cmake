# The preferences dialog alone (folder texts and rules, values in and out, removing the library,
# pictures of every page at both screen scales) and the main window's Preferences command over a
# temporary home folder, offscreen. The build's MP3 decoder plug-in makes ".mp3" files tunes.
if(TARGET vxippplugin)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  lumen_add_gtest(player_preferences_test
    SOURCES ${TEST_DIR}/PreferencesDialogTest.cpp ${TEST_DIR}/PreferencesCommandTest.cpp
    LIBS player_ui player_library player_core platform testsupport_player testsupport_modal Qt6::Test
    LABELS playerui)
  if(TARGET player_preferences_test)
    add_dependencies(player_preferences_test vxippplugin)
  endif()
endif()
