# Both real programs against session-bus signals of every wrong signature and bursts of right
# messages, under a private bus and their own Xvfb display: each refuses every wrong one, lives,
# answers a correct hand-over and ends with status 0 on SIGTERM or SIGINT. Skipped when a tool is
# missing.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_XDOTOOL xdotool)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL)
  # Sends a signal thousands of times, or as the owner of a name, for the shell tests.
  add_executable(bus_signal_sender ${TEST_DIR}/bussender/main.cpp)
  target_link_libraries(bus_signal_sender PRIVATE Qt6::DBus)
  set_target_properties(bus_signal_sender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME platform_bus_signature_programs_test
    COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24"
      ${TEST_DIR}/bus_signature_programs_test.sh $<TARGET_FILE:lumenReader> $<TARGET_FILE:TuneDeck>
      ${CMAKE_SOURCE_DIR} $<TARGET_FILE:bus_signal_sender>)
  set(bus_programs_env ${LUMEN_TEST_ENV})
  list(FILTER bus_programs_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND bus_programs_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(platform_bus_signature_programs_test PROPERTIES ENVIRONMENT "${bus_programs_env}"
    LABELS "program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 900)
else()
  message(STATUS "platform_bus_signature_programs_test skipped: xvfb-run, dbus-run-session or xdotool missing")
endif()
