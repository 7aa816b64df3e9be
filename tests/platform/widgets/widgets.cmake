# The platform's windows: top-level windows fitted to the device's screen as they are shown, and
# the help window with its pages from the installation folder. Offscreen.
lumen_add_gtest(platform_widgets_test
  SOURCES ${TEST_DIR}/ScreenFitTest.cpp ${TEST_DIR}/HelpWindowTest.cpp ${TEST_DIR}/MessageBoxesTest.cpp
  LIBS platform_widgets platform Qt6::Widgets
  LABELS ui)
