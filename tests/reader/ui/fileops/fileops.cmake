# The library's file operations through the book-list menu bar on a temporary tree with two cards
# (one a small tmpfs the test mounts when it may): moves, clashes, full cards, read errors,
# deletion, paste and hidden titles.
lumen_add_gtest(ui_fileops_test
  SOURCES ${TEST_DIR}/BookFileOpsTest.cpp
  LIBS reader_ui reader_engine platform platform_widgets testsupport_engine testsupport_files Qt6::Widgets
  LABELS ui fileops)
