# The reader's web-browser channel: an address handed to the front end reaches the desktop's
# browser, here a catcher put in its place.
lumen_add_gtest(ui_browser_channel_test
  SOURCES ${TEST_DIR}/browser/BrowserChannelTest.cpp
  LIBS reader_ui platform
  LABELS ui shell)
