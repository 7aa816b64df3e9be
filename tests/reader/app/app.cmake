# lumenReader as main wires it (the front end with the structured-book engine), in process on a
# real X server: the test command runs it under xvfb-run. Skipped when xvfb-run is missing.
find_program(LUMEN_XVFB_RUN xvfb-run)
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(app_book_list_test ${TEST_DIR}/StructuredBookListTest.cpp)
  target_link_libraries(app_book_list_test PRIVATE reader_ui testsupport_readerui reader_structured reader_engine platform
    platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(app_book_list_test)
  set_target_properties(app_book_list_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME app_book_list_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:app_book_list_test>)
  set(app_test_env ${LUMEN_TEST_ENV})
  list(FILTER app_test_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND app_test_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(app_book_list_test PROPERTIES ENVIRONMENT "${app_test_env}" LABELS "ui;program;xvfb")

  add_executable(app_structured_dialogs_test ${TEST_DIR}/StructuredDialogsTest.cpp)
  target_link_libraries(app_structured_dialogs_test PRIVATE reader_ui testsupport_readerui reader_structured
    reader_engine platform platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(app_structured_dialogs_test)
  set_target_properties(app_structured_dialogs_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME app_structured_dialogs_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:app_structured_dialogs_test>)
  set_tests_properties(app_structured_dialogs_test PROPERTIES ENVIRONMENT "${app_test_env}" LABELS "ui;program;xvfb")

  add_executable(app_settings_round_trip_test ${TEST_DIR}/SettingsRoundTripTest.cpp)
  target_link_libraries(app_settings_round_trip_test PRIVATE reader_ui testsupport_readerui reader_structured
    reader_engine platform platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(app_settings_round_trip_test)
  set_target_properties(app_settings_round_trip_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME app_settings_round_trip_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:app_settings_round_trip_test>)
  set_tests_properties(app_settings_round_trip_test PROPERTIES ENVIRONMENT "${app_test_env}" LABELS "ui;program;xvfb")
endif()

# Every dialog opened from its entry in the program, in process, on a real X server with a window
# manager framing it; photographed from the X server's screenshot (import) for a person to look
# at, its caption and size read back with xprop and xwininfo. Skipped when a tool is missing.
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_IMPORT import)
find_program(LUMEN_XWININFO xwininfo)
find_program(LUMEN_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN AND LUMEN_OPENBOX AND LUMEN_IMPORT AND LUMEN_XWININFO AND LUMEN_XPROP)
  add_executable(app_dialog_screens_test ${TEST_DIR}/DialogScreensTest.cpp)
  target_link_libraries(app_dialog_screens_test PRIVATE reader_ui reader_structured testsupport_readerui reader_engine
    platform platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(app_dialog_screens_test)
  set_target_properties(app_dialog_screens_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME app_dialog_screens_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:app_dialog_screens_test>)
  set_tests_properties(app_dialog_screens_test PROPERTIES
    ENVIRONMENT "${app_test_env};LUMEN_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens/dialogs" LABELS "ui;program;xvfb")
elseif(NOT LUMEN_FUZZ)
  message(STATUS "app_dialog_screens_test skipped: xvfb-run, openbox, import, xwininfo or xprop missing")
endif()
