# Both real programs ended by SIGTERM, SIGINT and SIGHUP in every screen state (display off, a
# dialog, a busy dialog, full screen), under a private bus and their own Xvfb display with a window
# manager: each time exit status 0 and the files each keeps written with what changed; a failure's
# screen saved in screens/. Skipped when a tool is missing.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX
   AND TARGET tunedeck-library)
  set(termination_programs_env ${LUMEN_TEST_ENV})
  list(FILTER termination_programs_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND termination_programs_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  # One test a program and a state, so that they run side by side.
  foreach(program reader player)
    foreach(state display-off dialog busy full-screen)
      string(REPLACE "-" "_" state_name ${state})
      set(name platform_termination_${program}_${state_name}_test)
      add_test(NAME ${name}
        COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
          ${TEST_DIR}/termination_programs_test.sh ${program} ${state} $<TARGET_FILE:lumenReader>
          $<TARGET_FILE:TuneDeck> $<TARGET_FILE:tunedeck-library>
          ${CMAKE_SOURCE_DIR}/tests/support/xserver/x_windows.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/screens $<TARGET_FILE:bus_signal_sender>)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${termination_programs_env}"
        LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 900)
    endforeach()
  endforeach()
else()
  message(STATUS "platform_termination_*_test skipped: Xvfb, dbus-run-session, xdotool, openbox or tunedeck-library missing")
endif()

# Both real programs ended by a signal while the saves of their close fail (a full home folder): a
# close started by the signal, and a signal under the box of a user's close; nothing waits for a
# person, the program ends and the files of an earlier run are whole. Skipped when a tool is
# missing.
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX
   AND TARGET tunedeck-library)
  foreach(program reader player)
    set(name platform_termination_${program}_full_home_test)
    add_test(NAME ${name}
      COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
        ${TEST_DIR}/termination_full_home_test.sh ${program} $<TARGET_FILE:lumenReader>
        $<TARGET_FILE:TuneDeck> $<TARGET_FILE:tunedeck-library> ${CMAKE_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${termination_programs_env}"
      LABELS "ui;program;xvfb" SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
