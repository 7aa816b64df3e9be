# TuneDeck as a user meets it: the main window in the test's own process on a private X server
# (Xvfb, QT_QPA_PLATFORM=xcb), driven with QTest, over tunes made with sox and lame, its sound
# written into WAV files and compared with mp3towav's. Skipped when Xvfb is missing; the tests
# skip themselves when sox or lame is.

# lumen_add_window_test(NAME SOURCE SCREEN PLUGINS... [SHARDS n]): one such test program on an X
# screen of SCREEN (WxH), run with the installation tree's plug-ins, pictures and mp3towav; a slow
# one as n tests side by side (lumen_add_test_shards).
function(lumen_add_window_test name source screen)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SHARDS" "")
  foreach(needed vxippplugin mp3towav ${arg_UNPARSED_ARGUMENTS})
    if(NOT TARGET ${needed})
      return()
    endif()
  endforeach()
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${TEST_DIR}/${source})
  target_link_libraries(${name} PRIVATE player_ui player_library player_core platform
    testsupport_player testsupport_modal testsupport_xserver Qt6::Test GTest::gtest GTest::gtest_main)
  lumen_test_include_root(${name})
  target_compile_definitions(${name} PRIVATE LUMEN_MP3TOWAV="$<TARGET_FILE:mp3towav>")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} vxippplugin mp3towav tunedeck_pics ${arg_UNPARSED_ARGUMENTS})
  set(env ${LUMEN_TEST_ENV})
  list(FILTER env EXCLUDE REGEX "^(QT_QPA_PLATFORM|ASAN_OPTIONS)=")
  # The X keyboard library reads past the end of its own strings with strndup, which the strict
  # string checks report; everything else stays checked.
  list(APPEND env "QT_QPA_PLATFORM=xcb" "PLATFORM_INSTALL_DIR=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  if(NOT arg_SHARDS)
    add_test(NAME ${name} COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 ${screen}x24" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "ui;program;xvfb" TIMEOUT 600)
    return()
  endif()
  string(REGEX REPLACE "_test$" "" stem ${name})
  lumen_add_test_shards(${stem} SHARDS ${arg_SHARDS} TIMEOUT 600 ENVIRONMENT ${env}
    LABELS ui program xvfb COMMAND ${LUMEN_XSERVER_RUN} -s "-screen 0 ${screen}x24" $<TARGET_FILE:${name}>)
endfunction()

if(NOT LUMEN_FUZZ AND LUMEN_XSERVER_RUN)
  # Browsing, playing, the library views, playlists, comments, closing and a second start.
  lumen_add_window_test(player_acceptance_test TuneDeckAcceptanceTest.cpp 640x800)
  # The playing screen drawn by the default skin plug-in that the plug-in manager loads.
  lumen_add_window_test(player_playing_acceptance_test PlayingScreenTest.cpp 1024x768 vxdefskinplugin
    SHARDS 3)
  # The whole player in one run: first start and library scan, a playlist filled and edited,
  # played in random order with a Smartplay limit, paused, seeked and rated on the playing
  # screen, closed, and started again.
  lumen_add_window_test(player_whole_test WholePlayerTest.cpp 640x800 vxdefskinplugin)
endif()
