# The read-ahead reader, the playback engine and the test decoder plug-in they play with.

# The test decoder plug-in for "TDTONE" tunes (extension "tdt"), built into a test installation
# tree of its own (tests/playerplugins/plugins/music), never into the real plug-in folder.
add_library(tdtoneplugin MODULE ${TEST_DIR}/testdecoder/TdtoneDecoder.cpp)
target_link_libraries(tdtoneplugin PRIVATE plugins_api testsupport_tdtone Qt6::Core)
set_target_properties(tdtoneplugin PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/playerplugins/plugins/music
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

lumen_add_gtest(player_readahead_test
  SOURCES ${TEST_DIR}/FileReaderTest.cpp
  LIBS player_core
  LABELS threads)

lumen_add_gtest(player_playcontrol_test
  SOURCES ${TEST_DIR}/PlayControlTest.cpp
  LIBS player_core testsupport_tdtone testsupport_player platform
  LABELS threads)
if(TARGET player_playcontrol_test)
  add_dependencies(player_playcontrol_test tdtoneplugin)
endif()

# Starts and stops its own sound daemon (a null sink) and records it with parec.
lumen_add_gtest(player_pulse_e2e_test
  SOURCES ${TEST_DIR}/PulsePlaybackTest.cpp
  LIBS player_core testsupport_tdtone testsupport_player testsupport_plugins testsupport_sound
  LABELS e2e)
if(TARGET player_pulse_e2e_test)
  add_dependencies(player_pulse_e2e_test tdtoneplugin)
  if(TARGET vxippplugin)
    add_dependencies(player_pulse_e2e_test vxippplugin)
  endif()
endif()

if(TARGET tunedeck-play)
  lumen_add_gtest(player_tunedeck_play_test
    SOURCES ${TEST_DIR}/TunedeckPlayToolTest.cpp
    LIBS testsupport_tdtone Qt6::Core
    LABELS player)
  if(TARGET player_tunedeck_play_test)
    add_dependencies(player_tunedeck_play_test tunedeck-play tdtoneplugin)
  endif()
endif()
