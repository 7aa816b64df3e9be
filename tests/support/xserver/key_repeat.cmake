# The private X server's key repeat: off as with-xvfb.sh starts the server, and switched on and off
# again by the shell tests' key_repeat.
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND TARGET screen-probe)
  add_test(NAME xserver_key_repeat_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24"
      env LUMEN_SCREEN_PROBE=$<TARGET_FILE:screen-probe>
      bash ${CMAKE_CURRENT_LIST_DIR}/key_repeat_test.sh ${CMAKE_CURRENT_LIST_DIR}/x_windows.sh)
  set_tests_properties(xserver_key_repeat_test PROPERTIES LABELS "xvfb" TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
