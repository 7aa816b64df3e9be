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
  # Floods of hand-overs and of remote-control presses from another process: the last tune
  # handed over plays, and no seek is left held.
  if(TARGET bus_signal_sender)
    add_test(NAME player_burst_program_test
      COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
        ${TEST_DIR}/program/tunedeck_burst_test.sh $<TARGET_FILE:TuneDeck> $<TARGET_FILE:bus_signal_sender>)
    set_tests_properties(player_burst_program_test PROPERTIES ENVIRONMENT "${player_program_env}"
      LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
  endif()
else()
  message(STATUS "player_program_test skipped: Xvfb, dbus-run-session, xdotool, openbox or import missing")
endif()

# Every dialog and message box fits the handheld's screen in both holdings, and the full-screen
# view opens and closes: the real program driven from outside, each window's place and size read
# from the X server (xwininfo, xprop), the screens saved in screens/fit for a person to look at.
find_program(LUMEN_XWININFO xwininfo)
find_program(LUMEN_XPROP xprop)
find_program(LUMEN_CONVERT convert)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX
   AND LUMEN_IMPORT AND LUMEN_XWININFO AND LUMEN_XPROP AND LUMEN_CONVERT AND TARGET screen-probe)
  set(x_windows ${CMAKE_SOURCE_DIR}/tests/support/xserver/x_windows.sh)
  foreach(screen 640x480 480x640)
    add_test(NAME player_dialogs_fit_${screen}_test
      COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 ${screen}x24"
        ${TEST_DIR}/program/tunedeck_dialogs_fit_test.sh $<TARGET_FILE:TuneDeck>
        ${CMAKE_SOURCE_DIR}/tools/music-samples/make-music.sh ${x_windows} ${CMAKE_BINARY_DIR}/screens/fit)
    set_tests_properties(player_dialogs_fit_${screen}_test PROPERTIES ENVIRONMENT "${player_program_env}"
      LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 900)
  endforeach()
  add_test(NAME player_fullscreen_program_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
      ${TEST_DIR}/program/tunedeck_fullscreen_test.sh $<TARGET_FILE:TuneDeck> ${x_windows}
      ${CMAKE_BINARY_DIR}/screens/fit)
  set_tests_properties(player_fullscreen_program_test PROPERTIES ENVIRONMENT "${player_program_env}"
    LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
  # Keys from outside, the X server repeating a held one: a held Right seeks, Escape acts at once
  # after a menu, and the display-off cover is left with a tap, a key or a close.
  foreach(part held escape display)
    add_test(NAME player_keys_${part}_program_test
      COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
        ${TEST_DIR}/program/tunedeck_keys_test.sh $<TARGET_FILE:TuneDeck> $<TARGET_FILE:mp3towav>
        ${x_windows} ${CMAKE_BINARY_DIR}/screens/keys ${part})
    set_tests_properties(player_keys_${part}_program_test PROPERTIES ENVIRONMENT "${player_program_env}"
      LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
  # TuneDeck walked through its real window as a user walks it, one row of a table per key and
  # view or menu entry, each checked on the screen, the sound written, the bus or the saved files;
  # the X server repeats a held key at a keyboard's pace, while a row holds one.
  foreach(table keys menus)
    add_test(NAME player_walk_${table}_test
      COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN}
        -s "-screen 0 640x480x24 -ardelay 250 -arinterval 100"
        ${TEST_DIR}/walk/tunedeck_walk_test.sh ${table} $<TARGET_FILE:TuneDeck> ${x_windows}
        ${CMAKE_BINARY_DIR}/screens)
    set_tests_properties(player_walk_${table}_test PROPERTIES ENVIRONMENT "${player_program_env}"
      LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 1800)
  endforeach()
elseif(NOT LUMEN_FUZZ)
  message(STATUS "player_dialogs_fit tests skipped: Xvfb, dbus-run-session, xdotool, openbox, import, xwininfo, xprop, convert or screen-probe missing")
endif()
