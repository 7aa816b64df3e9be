# The main window's playlist commands over real playlist files, offscreen; the build's MP3
# decoder plug-in makes ".mp3" files tunes.
if(TARGET vxippplugin)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  lumen_add_gtest(player_playlist_commands_test
    SOURCES ${TEST_DIR}/PlaylistCommandsTest.cpp
    LIBS player_ui player_library player_core platform testsupport_player testsupport_modal Qt6::Test
    LABELS playerui)
  if(TARGET player_playlist_commands_test)
    add_dependencies(player_playlist_commands_test vxippplugin)
  endif()
endif()
