# The viewer frame, its popup list, scroll bar and engine bridge, and the platform's message
# boxes and busy dialog, on offscreen widgets with the pinned TEC fonts and the sample books.
lumen_add_gtest(ui_frame_test
  SOURCES ${TEST_DIR}/viewframe/ViewFrameTest.cpp ${TEST_DIR}/viewframe/PopupListTest.cpp
          ${TEST_DIR}/viewframe/ScrollBarTest.cpp ${TEST_DIR}/viewframe/BridgeTest.cpp
          ${TEST_DIR}/viewframe/PlatformDialogsTest.cpp
          ${TEST_DIR}/viewframe/RepaintTest.cpp
  LIBS reader_ui reader_engine platform platform_widgets Qt6::Widgets
  LABELS ui frame)
