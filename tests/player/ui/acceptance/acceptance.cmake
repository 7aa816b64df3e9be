# TuneDeck as a user meets it: the main window in the test's own process on a private X server
# (xvfb-run, QT_QPA_PLATFORM=xcb), driven with QTest, over tunes made with sox and lame, its sound
# written into WAV files and compared with mp3towav's. Skipped when xvfb-run is missing; the test
# skips itself when sox or lame is.
find_program(LUMEN_XVFB_RUN xvfb-run)
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN AND TARGET vxippplugin AND TARGET mp3towav)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(player_acceptance_test ${TEST_DIR}/TuneDeckAcceptanceTest.cpp)
  target_link_libraries(player_acceptance_test PRIVATE player_ui player_library player_core platform
    testsupport_player Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(player_acceptance_test)
  target_compile_definitions(player_acceptance_test PRIVATE LUMEN_MP3TOWAV="$<TARGET_FILE:mp3towav>")
  set_target_properties(player_acceptance_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(player_acceptance_test vxippplugin mp3towav tunedeck_pics)
  add_test(NAME player_acceptance_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 640x800x24" $<TARGET_FILE:player_acceptance_test>)
  set(player_acceptance_env ${LUMEN_TEST_ENV})
  list(FILTER player_acceptance_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND player_acceptance_env "QT_QPA_PLATFORM=xcb" "PLATFORM_INSTALL_DIR=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_acceptance_test PROPERTIES ENVIRONMENT "${player_acceptance_env}"
    LABELS "ui;program;xvfb" TIMEOUT 600)
endif()

# The whole player in one run: first start and library scan, a playlist filled and edited, played
# in random order with a Smartplay limit, paused, seeked and rated on the skin plug-in's playing
# screen, closed, and started again.
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN AND TARGET vxippplugin AND TARGET vxdefskinplugin AND TARGET mp3towav)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(player_whole_test ${TEST_DIR}/WholePlayerTest.cpp)
  target_link_libraries(player_whole_test PRIVATE player_ui player_library player_core platform
    testsupport_player Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(player_whole_test)
  target_compile_definitions(player_whole_test PRIVATE LUMEN_MP3TOWAV="$<TARGET_FILE:mp3towav>")
  set_target_properties(player_whole_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(player_whole_test vxippplugin vxdefskinplugin mp3towav tunedeck_pics)
  add_test(NAME player_whole_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 640x800x24" $<TARGET_FILE:player_whole_test>)
  set(player_whole_env ${LUMEN_TEST_ENV})
  list(FILTER player_whole_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  list(APPEND player_whole_env "QT_QPA_PLATFORM=xcb" "PLATFORM_INSTALL_DIR=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_whole_test PROPERTIES ENVIRONMENT "${player_whole_env}"
    LABELS "ui;program;xvfb" TIMEOUT 600)
endif()
