# The media list: its rows, the list widget and the list building of the browser. The rows of
# the file list read tunes through the build's MP3 decoder plug-in.
if(TARGET vxippplugin)
  lumen_add_gtest(player_media_list_test
    SOURCES ${TEST_DIR}/MediaListTest.cpp ${TEST_DIR}/MediaListBuilderTest.cpp
      ${TEST_DIR}/MediaSelectorTest.cpp
    LIBS player_ui player_library player_core platform testsupport_player
    LABELS playerui)
  if(TARGET player_media_list_test)
    add_dependencies(player_media_list_test vxippplugin)
  endif()
endif()
