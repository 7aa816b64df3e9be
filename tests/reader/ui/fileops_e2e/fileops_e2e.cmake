# The library's file operations as a user does them: the real lumenReader on its own Xvfb display,
# held upright as the handheld is (480x640) and sideways, with a window manager, keys sent by
# xdotool and the screen read with import (ImageMagick). A book moves to the SD card of a test mount
# table, is listed there and deleted; the X server's screenshots go to screens/fileops for a person
# to look at. Skipped when a tool is missing (scripts/install-deps.sh has them).
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_IMPORT import)
find_program(LUMEN_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_XDOTOOL AND LUMEN_OPENBOX AND LUMEN_IMPORT AND LUMEN_XPROP)
  add_executable(ui_fileops_screen_test ${TEST_DIR}/FileOpsOnScreenTest.cpp)
  target_link_libraries(ui_fileops_screen_test PRIVATE reader_engine testsupport_xserver Qt6::Gui GTest::gtest GTest::gtest_main)
  lumen_test_include_root(ui_fileops_screen_test)
  set_target_properties(ui_fileops_screen_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(ui_fileops_screen_test lumenReader)
  add_test(NAME ui_fileops_screen_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 480x640x24" $<TARGET_FILE:ui_fileops_screen_test>)
  set_tests_properties(ui_fileops_screen_test PROPERTIES
    ENVIRONMENT "${LUMEN_TEST_ENV};LUMEN_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens/fileops"
    LABELS "ui;program;xvfb")
  # The same held sideways (640x480).
  add_test(NAME ui_fileops_screen_test_sideways
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 640x480x24" $<TARGET_FILE:ui_fileops_screen_test>)
  set_tests_properties(ui_fileops_screen_test_sideways PROPERTIES
    ENVIRONMENT "${LUMEN_TEST_ENV};LUMEN_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens/fileops/sideways"
    LABELS "ui;program;xvfb")
elseif(NOT LUMEN_FUZZ)
  message(STATUS "ui_fileops_screen_test skipped: Xvfb, xdotool, openbox, import or xprop missing")
endif()

# The file operations' boxes in process on the same upright screen: their lines are kept.
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN)
  add_executable(ui_fileop_boxes_test ${TEST_DIR}/FileOpBoxesTest.cpp)
  target_link_libraries(ui_fileop_boxes_test PRIVATE reader_ui platform_widgets testsupport_modal Qt6::Widgets
    GTest::gtest GTest::gtest_main)
  lumen_test_include_root(ui_fileop_boxes_test)
  set_target_properties(ui_fileop_boxes_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ui_fileop_boxes_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 480x640x24" $<TARGET_FILE:ui_fileop_boxes_test>)
  set(fileop_boxes_env ${LUMEN_TEST_ENV})
  list(FILTER fileop_boxes_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND fileop_boxes_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(ui_fileop_boxes_test PROPERTIES ENVIRONMENT "${fileop_boxes_env}" LABELS "ui;program;xvfb")
endif()
