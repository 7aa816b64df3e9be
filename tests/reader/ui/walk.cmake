# The walk of lumenReader through its real window: every key of the README's key tables and every
# menu entry, in each state where it applies, one table per state group (walk/*.walk), each with
# one program start on a private 640x480 Xvfb with a window manager. Each row's screen is saved in
# screens/walk for a person to look at.
find_program(LUMEN_WALK_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_WALK_XDOTOOL xdotool)
find_program(LUMEN_WALK_OPENBOX openbox)
find_program(LUMEN_WALK_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_WALK_DBUS_RUN_SESSION AND LUMEN_WALK_XDOTOOL
   AND LUMEN_WALK_OPENBOX AND LUMEN_WALK_XPROP AND TARGET screen-probe)
  set(walk_env ${LUMEN_TEST_ENV})
  list(FILTER walk_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND walk_env "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  foreach(group list plain plain_settings structured structured_settings contents)
    add_test(NAME reader_walk_${group}_test
      COMMAND ${LUMEN_WALK_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
        ${TEST_DIR}/walk/reader_walk_test.sh $<TARGET_FILE:lumenReader> ${CMAKE_SOURCE_DIR}/samples/Book_Files
        ${CMAKE_SOURCE_DIR}/tests/support/xserver/x_windows.sh ${CMAKE_BINARY_DIR}/screens/walk ${group})
    set_tests_properties(reader_walk_${group}_test PROPERTIES ENVIRONMENT "${walk_env}"
      LABELS "ui;program;xvfb" TIMEOUT 1200)
  endforeach()
elseif(NOT LUMEN_FUZZ)
  message(STATUS "reader_walk tests skipped: Xvfb, dbus-run-session, xdotool, openbox, xprop or screen-probe missing")
endif()
