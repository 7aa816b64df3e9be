# The playing screen (playing view, control strip, full-screen view, display-off cover) with a
# fake skin, offscreen, over the engine playing the test decoder's tunes through the WAV output.
foreach(playing_test audio_widget panel_widget screen_views main_window)
  if(playing_test STREQUAL "audio_widget")
    set(playing_source AudioWidgetTest.cpp)
  elseif(playing_test STREQUAL "panel_widget")
    set(playing_source PanelWidgetTest.cpp)
  elseif(playing_test STREQUAL "screen_views")
    set(playing_source ScreenViewsTest.cpp)
  else()
    set(playing_source MainWindowPlayingTest.cpp)
  endif()
  if(EXISTS ${TEST_DIR}/playing/${playing_source})
    lumen_add_gtest(player_playing_${playing_test}_test
      SOURCES ${TEST_DIR}/playing/${playing_source}
      LIBS player_ui player_library testsupport_player Qt6::Test
      LABELS "ui;threads")
    if(TARGET player_playing_${playing_test}_test)
      add_dependencies(player_playing_${playing_test}_test tdtoneplugin)
    endif()
  endif()
endforeach()
