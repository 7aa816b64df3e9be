# lumenReader as a whole under a real X server: the test command starts a private Xvfb through
# xvfb-run and runs the in-process program test there (QT_QPA_PLATFORM=xcb), so that the
# screenshots come from the X server. Skipped when xvfb-run is missing.
find_program(LUMEN_XVFB_RUN xvfb-run)
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(ui_program_test ${TEST_DIR}/program/ReaderProgramTest.cpp)
  target_link_libraries(ui_program_test PRIVATE reader_ui Qt6::Test GTest::gtest GTest::gtest_main)
  target_include_directories(ui_program_test PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(ui_program_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TARGET render-page)
    add_dependencies(ui_program_test render-page)
  endif()
  add_test(NAME ui_program_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:ui_program_test>)
  set(program_test_env ${LUMEN_TEST_ENV})
  list(FILTER program_test_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND program_test_env "QT_QPA_PLATFORM=xcb"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(ui_program_test PROPERTIES ENVIRONMENT "${program_test_env}" LABELS "ui;program;xvfb")
  add_test(NAME ui_program_process_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24"
            ${TEST_DIR}/program/program_process_test.sh $<TARGET_FILE:lumenReader> ${CMAKE_SOURCE_DIR})
  set_tests_properties(ui_program_process_test PROPERTIES ENVIRONMENT "${program_test_env}"
    LABELS "ui;program;xvfb")
endif()
