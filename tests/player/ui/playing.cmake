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
      LIBS player_ui player_library testsupport_player testsupport_plugins testsupport_modal testsupport_xserver Qt6::Test
      LABELS "ui;threads")
    if(TARGET player_playing_${playing_test}_test)
      add_dependencies(player_playing_${playing_test}_test tdtoneplugin)
    endif()
  endif()
endforeach()

# The same main-window test in a real X window: a private Xvfb (with-xvfb.sh), QT_QPA_PLATFORM
# xcb. Skipped when Xvfb is missing.
if(TARGET player_playing_main_window_test AND LUMEN_XSERVER_RUN)
  add_test(NAME player_playing_main_window_xvfb_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24" $<TARGET_FILE:player_playing_main_window_test>)
  set(playing_xvfb_env ${LUMEN_TEST_ENV})
  list(FILTER playing_xvfb_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND playing_xvfb_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_playing_main_window_xvfb_test PROPERTIES ENVIRONMENT "${playing_xvfb_env}"
    LABELS "ui;threads;xvfb")
endif()
