# lumenReader ended by SIGTERM and SIGHUP while a message box is open, from outside: the real
# program under dbus-run-session and Xvfb with a window manager; each time exit status 0 and the
# settings written. Skipped when a tool is missing.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX AND LUMEN_XPROP)
  add_test(NAME app_signal_program_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24"
      ${TEST_DIR}/reader_signal_test.sh $<TARGET_FILE:lumenReader> ${CMAKE_SOURCE_DIR})
  set(reader_signal_env ${LUMEN_TEST_ENV})
  list(FILTER reader_signal_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND reader_signal_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(app_signal_program_test PROPERTIES ENVIRONMENT "${reader_signal_env}"
    LABELS "ui;program;xvfb" TIMEOUT 300)
else()
  message(STATUS "app_signal_program_test skipped: xvfb-run, dbus-run-session, xdotool, openbox or xprop missing")
endif()
