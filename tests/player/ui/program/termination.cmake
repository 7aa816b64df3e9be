# TuneDeck ended by SIGTERM, SIGHUP and SIGINT from outside: the real program under
# dbus-run-session and Xvfb with a window manager, while it plays, under its About dialog, and
# under the start's library question; each time exit status 0 and the configuration written.
# Skipped when a tool is missing.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX)
  add_test(NAME player_signal_program_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
      ${TEST_DIR}/tunedeck_signal_test.sh $<TARGET_FILE:TuneDeck>)
  set(player_signal_env ${LUMEN_TEST_ENV})
  list(FILTER player_signal_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND player_signal_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_signal_program_test PROPERTIES ENVIRONMENT "${player_signal_env}"
    LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
else()
  message(STATUS "player_signal_program_test skipped: xvfb-run, dbus-run-session, xdotool or openbox missing")
endif()

# TuneDeck started over damaged saved files and the temporaries of saves cut short: one notice,
# the copies kept, the temporaries of every saved file removed, the damaged files written whole.
if(NOT LUMEN_FUZZ)
  add_test(NAME player_damaged_files_program_test
    COMMAND ${LUMEN_PRIVATE_BUS_RUN} ${TEST_DIR}/tunedeck_damaged_files_test.sh $<TARGET_FILE:TuneDeck>)
  set_tests_properties(player_damaged_files_program_test PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}"
    LABELS "ui;program" TIMEOUT 300)
endif()
