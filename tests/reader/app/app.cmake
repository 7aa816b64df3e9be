# lumenReader as main wires it (the front end with the structured-book engine), in process on a
# real X server: the test command runs it on a private Xvfb. Skipped when Xvfb is missing.
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set(app_test_env ${LUMEN_TEST_ENV})
  list(FILTER app_test_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND app_test_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  # One program of this folder: built from `source`, run on a private Xvfb with `extra_env` added.
  function(lumen_add_app_test name source extra_env)
    add_executable(${name} ${TEST_DIR}/${source})
    target_link_libraries(${name} PRIVATE reader_ui testsupport_readerui testsupport_xserver reader_structured reader_engine platform
      platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
    lumen_test_include_root(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${app_test_env};${extra_env}" LABELS "ui;program;xvfb")
  endfunction()
  lumen_add_app_test(app_book_list_test StructuredBookListTest.cpp "")
  lumen_add_app_test(app_structured_dialogs_test StructuredDialogsTest.cpp "")
  lumen_add_app_test(app_settings_round_trip_test SettingsRoundTripTest.cpp "")
  lumen_add_app_test(app_structured_close_test StructuredStepCloseTest.cpp "")
  lumen_add_app_test(app_structured_press_test StructuredLinkPressTest.cpp "")
endif()

# Every dialog opened from its entry in the program, in process, on a real X server with a window
# manager framing it; photographed from the X server's screenshot (import) for a person to look
# at, its caption and size read back with xprop and xwininfo. Skipped when a tool is missing.
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_IMPORT import)
find_program(LUMEN_XWININFO xwininfo)
find_program(LUMEN_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_OPENBOX AND LUMEN_IMPORT AND LUMEN_XWININFO AND LUMEN_XPROP)
  lumen_add_app_test(app_dialog_screens_test DialogScreensTest.cpp
    "LUMEN_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens/dialogs")
elseif(NOT LUMEN_FUZZ)
  message(STATUS "app_dialog_screens_test skipped: Xvfb, openbox, import, xwininfo or xprop missing")
endif()
