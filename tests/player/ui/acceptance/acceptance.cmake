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

# The playing screen in the same kind of window, drawn by the default skin plug-in that the
# plug-in manager loads from the installation tree, over tunes the test makes with sox and lame.
if(NOT LUMEN_FUZZ AND LUMEN_XVFB_RUN AND TARGET vxippplugin AND TARGET vxdefskinplugin)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(player_playing_acceptance_test ${TEST_DIR}/PlayingScreenTest.cpp)
  target_link_libraries(player_playing_acceptance_test PRIVATE player_ui player_library player_core platform
    testsupport_player Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(player_playing_acceptance_test)
  set_target_properties(player_playing_acceptance_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(player_playing_acceptance_test vxippplugin vxdefskinplugin tunedeck_pics)
  add_test(NAME player_playing_acceptance_test
    COMMAND ${LUMEN_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:player_playing_acceptance_test>)
  set(player_playing_acceptance_env ${LUMEN_TEST_ENV})
  list(FILTER player_playing_acceptance_env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  list(APPEND player_playing_acceptance_env "QT_QPA_PLATFORM=xcb" "PLATFORM_INSTALL_DIR=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  set_tests_properties(player_playing_acceptance_test PROPERTIES ENVIRONMENT "${player_playing_acceptance_env}"
    LABELS "ui;program;xvfb" TIMEOUT 600)
endif()
