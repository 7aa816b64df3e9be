# The viewer's dialogs and their launchers on offscreen widgets with a real plain-text book: the
# search, percent, contents, bookmark, other-settings, memory and version dialogs, driven while
# they run modal.
find_package(Qt6 REQUIRED COMPONENTS Test)
lumen_add_gtest(ui_dialogs_test
  SOURCES ${TEST_DIR}/dialogs/DialogsTest.cpp
  LIBS reader_ui testsupport_readerui reader_engine platform platform_widgets Qt6::Widgets Qt6::Test
  LABELS ui dialogs)
