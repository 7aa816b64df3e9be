# lumenReader as a whole under a real X server: the test command starts a private Xvfb
# (with-xvfb.sh) and runs the in-process program test there (QT_QPA_PLATFORM=xcb), so that the
# screenshots come from the X server. Skipped when Xvfb is missing.
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(ui_program_test ${TEST_DIR}/program/ReaderProgramTest.cpp)
  target_link_libraries(ui_program_test PRIVATE reader_ui testsupport_readerui testsupport_xserver platform platform_widgets Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(ui_program_test)
  set_target_properties(ui_program_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TARGET render-page)
    add_dependencies(ui_program_test render-page)
  endif()
  add_test(NAME ui_program_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24" $<TARGET_FILE:ui_program_test>)
  set(program_test_env ${LUMEN_TEST_ENV})
  list(FILTER program_test_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND program_test_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(ui_program_test PROPERTIES ENVIRONMENT "${program_test_env}" LABELS "ui;program;xvfb")
  add_test(NAME ui_program_process_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24"
            ${TEST_DIR}/program/program_process_test.sh $<TARGET_FILE:lumenReader> ${CMAKE_SOURCE_DIR})
  set_tests_properties(ui_program_process_test PROPERTIES ENVIRONMENT "${program_test_env}"
    LABELS "ui;program;xvfb")
  # Home folders of 1,100 bytes, 4,080 bytes and past PATH_MAX: no file outside them is read or
  # written. A book is handed over on the bus too (dbus-send).
  if(LUMEN_DBUS_RUN_SESSION)
  add_test(NAME ui_program_long_home_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1024x768x24"
            ${TEST_DIR}/program/long_home_test.sh $<TARGET_FILE:lumenReader> ${CMAKE_SOURCE_DIR})
  set_tests_properties(ui_program_long_home_test PROPERTIES ENVIRONMENT "${program_test_env}"
    LABELS "ui;program;xvfb")
  endif()
endif()

# lumenReader seen from outside: the real program under its own Xvfb display with a window
# manager, keys and the wheel sent by xdotool, the screen read with import (ImageMagick) and the
# window placed with xwininfo. Skipped when a tool is missing (scripts/install-deps.sh has them).
find_program(LUMEN_XDOTOOL xdotool)
find_program(LUMEN_OPENBOX openbox)
find_program(LUMEN_IMPORT import)
find_program(LUMEN_XWININFO xwininfo)
find_program(LUMEN_XPROP xprop)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_XDOTOOL AND LUMEN_OPENBOX AND LUMEN_IMPORT
   AND LUMEN_XWININFO AND LUMEN_XPROP)
  add_executable(ui_program_screen_test ${TEST_DIR}/program/ScreenTest.cpp)
  target_link_libraries(ui_program_screen_test PRIVATE reader_engine testsupport_xserver Qt6::Gui GTest::gtest GTest::gtest_main)
  lumen_test_include_root(ui_program_screen_test)
  set_target_properties(ui_program_screen_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(ui_program_screen_test lumenReader)
  if(TARGET render-page)
    add_dependencies(ui_program_screen_test render-page)
  endif()
  lumen_add_test_shards(ui_program_screen SHARDS 7 ENVIRONMENT ${LUMEN_TEST_ENV} LABELS ui program xvfb
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 800x600x24" $<TARGET_FILE:ui_program_screen_test>)
  # A first start on a 1920x1080 screen: the window's frame (1920x1029) shows render-page's page
  # drawn with its defaults.
  add_test(NAME ui_program_screen_fullhd_test
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 1920x1080x24" $<TARGET_FILE:ui_program_screen_test>
            --gtest_filter=*FirstStart*)
  set_tests_properties(ui_program_screen_fullhd_test PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}"
    LABELS "ui;program;xvfb")
  # Structured books with pictures from outside: floats with text beside them in the four modes
  # and paging back over them, a picture larger than the screen seen whole in the enlarged view.
  add_executable(ui_structured_screen_test ${TEST_DIR}/program/StructuredScreenTest.cpp)
  target_link_libraries(ui_structured_screen_test PRIVATE reader_engine testsupport_xserver Qt6::Gui GTest::gtest GTest::gtest_main)
  lumen_test_include_root(ui_structured_screen_test)
  set_target_properties(ui_structured_screen_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(ui_structured_screen_test lumenReader)
  foreach(tool render-page tlfwrite)
    if(TARGET ${tool})
      add_dependencies(ui_structured_screen_test ${tool})
    endif()
  endforeach()
  lumen_add_test_shards(ui_structured_screen SHARDS 2 ENVIRONMENT ${LUMEN_TEST_ENV} LABELS ui program xvfb
    COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 800x600x24" $<TARGET_FILE:ui_structured_screen_test>)
elseif(NOT LUMEN_FUZZ)
  message(STATUS "ui_program_screen_test skipped: Xvfb, xdotool, openbox, import, xwininfo or xprop missing")
endif()

# Every dialog and message box fits the handheld's screen in both holdings: the real program driven
# from outside with xdotool, each window's place and size read from the X server (xwininfo, xprop),
# the screens saved in screens/fit for a person to look at.
find_program(LUMEN_DBUS_RUN_SESSION dbus-run-session)
find_program(LUMEN_CONVERT convert)
if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN AND LUMEN_DBUS_RUN_SESSION AND LUMEN_XDOTOOL AND LUMEN_OPENBOX
   AND LUMEN_IMPORT AND LUMEN_XWININFO AND LUMEN_XPROP AND LUMEN_CONVERT AND TARGET screen-probe)
  foreach(screen 640x480 480x640)
    add_test(NAME reader_dialogs_fit_${screen}_test
      COMMAND ${LUMEN_DBUS_RUN_SESSION} -- ${LUMEN_XSERVER_RUN} -s "-screen 0 ${screen}x24"
        ${TEST_DIR}/program/reader_dialogs_fit_test.sh $<TARGET_FILE:lumenReader>
        ${CMAKE_SOURCE_DIR}/samples/Book_Files ${CMAKE_SOURCE_DIR}/tests/support/xserver/x_windows.sh
        ${CMAKE_BINARY_DIR}/screens/fit)
    set_tests_properties(reader_dialogs_fit_${screen}_test PROPERTIES ENVIRONMENT "${program_test_env}"
      LABELS "ui;program;xvfb" TIMEOUT 600)
  endforeach()
elseif(NOT LUMEN_FUZZ)
  message(STATUS "reader_dialogs_fit tests skipped: Xvfb, dbus-run-session, xdotool, openbox, import, xwininfo, xprop, convert or screen-probe missing")
endif()

# lumenReader started over damaged saved files and the temporaries of saves cut short: one notice,
# the copies kept, the temporaries removed, the files written whole at the end.
if(NOT LUMEN_FUZZ)
  add_test(NAME reader_damaged_files_program_test
    COMMAND ${LUMEN_PRIVATE_BUS_RUN} ${TEST_DIR}/program/damaged_files_test.sh $<TARGET_FILE:lumenReader>)
  set_tests_properties(reader_damaged_files_program_test PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}"
    LABELS "ui;program" TIMEOUT 300)
endif()
