# The player's main window: caption, menus, close sequence and document hand-over, offscreen.
lumen_add_gtest(player_main_window_test
  SOURCES ${TEST_DIR}/TuneDeckWindowTest.cpp
  LIBS player_ui player_library testsupport_player testsupport_modal Qt6::Test
  LABELS playerstate)
# The Smartplay options are tried on a tune the list shows: the build's MP3 decoder makes it one.
if(TARGET player_main_window_test AND TARGET vxippplugin)
  add_dependencies(player_main_window_test vxippplugin)
endif()

# TuneDeck as a whole: the real program under dbus-run-session and Xvfb with a window manager;
# a tune handed over from a shell plays, and two closes end it. Skipped when a tool is missing.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_IMPORT import)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX
   AND LUMEN_IMPORT)
  add_test(NAME player_program_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
      ${TEST_DIR}/program/tunedeck_program_test.sh $<TARGET_FILE:TuneDeck> $<TARGET_FILE:mp3towav>
      ${CMAKE_SOURCE_DIR}/tools/music-samples/make-music.sh ${CMAKE_BINARY_DIR}/tests)
  set(player_program_env ${LUMEN_TEST_ENV})
  list(FILTER player_program_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND player_program_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_program_test PROPERTIES ENVIRONMENT "${player_program_env}"
    LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
  # Remote control, sleep and card slot from outside: play after the start, a held forward button,
  # play going on after a wake, a card that leaves while its tune plays.
  add_test(NAME player_remote_program_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
      ${TEST_DIR}/program/tunedeck_remote_test.sh $<TARGET_FILE:TuneDeck> $<TARGET_FILE:mp3towav>)
  set_tests_properties(player_remote_program_test PROPERTIES ENVIRONMENT "${player_program_env}"
    LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
else()
  message(STATUS "player_program_test skipped: Xvfb, dbus-run-session, xdotool, openbox or import missing")
endif()
