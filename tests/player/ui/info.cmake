# The web search (its address table and dialog) and the file information dialog, offscreen. The
# information dialog reads tunes made with sox and lame through the build's MP3 decoder plug-in.
find_package(Qt6 REQUIRED COMPONENTS Test)

lumen_add_gtest(player_websearch_test
  SOURCES ${TEST_DIR}/WebSearchTest.cpp
  LIBS player_ui testsupport_player Qt6::Test
  LABELS playerui)

if(TARGET vxippplugin)
  lumen_add_gtest(player_info_dialog_test
    SOURCES ${TEST_DIR}/DlgInfoTest.cpp
    LIBS player_ui player_library player_core platform testsupport_player testsupport_modal Qt6::Test
    LABELS playerui)
  if(TARGET player_info_dialog_test)
    add_dependencies(player_info_dialog_test vxippplugin)
  endif()
endif()

if(TARGET vxippplugin)
  lumen_add_gtest(player_info_commands_test
    SOURCES ${TEST_DIR}/InfoCommandsTest.cpp
    LIBS player_ui player_library player_core platform testsupport_player testsupport_modal Qt6::Test
    LABELS playerui)
  if(TARGET player_info_commands_test)
    add_dependencies(player_info_commands_test vxippplugin)
  endif()
endif()
