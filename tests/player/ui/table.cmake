# The player's message table and boxes, the About box, the comment and input dialogs, and the
# application object's signals: offscreen, answered through the event loop as a user would.
find_package(Qt6 REQUIRED COMPONENTS Test)

lumen_add_gtest(player_message_table_test
  SOURCES ${TEST_DIR}/MessageTableTest.cpp
  LIBS player_ui testsupport_player testsupport_modal
  LABELS playerstate)

lumen_add_gtest(player_dialogs_test
  SOURCES ${TEST_DIR}/PlayerDialogsTest.cpp
  LIBS player_ui testsupport_player testsupport_modal Qt6::Test
  LABELS playerstate)
