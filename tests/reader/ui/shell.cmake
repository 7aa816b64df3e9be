# The program shell without an engine: screen check, automatic-play grace, menu-bar tables and
# checks, storage choice, and the book list's keys, taps and rows on a recording host.
lumen_add_gtest(ui_shell_test
  SOURCES ${TEST_DIR}/shell/ShellTest.cpp
  LIBS reader_ui platform
  LABELS ui shell)

# The structured-book menu bar: entries in order, enable rules, posted commands, book information.
lumen_add_gtest(ui_menubar_test
  SOURCES ${TEST_DIR}/menubar/StructuredMenuBarTest.cpp
  LIBS reader_ui platform
  LABELS ui shell)
