# Opening plain-text books, block reads and page navigation, on an offscreen page image with the
# pinned TEC font; the page goldens compare render-page's PNGs and line dumps.
lumen_add_gtest(navigation_test
  SOURCES ${TEST_DIR}/navigation/BookFileTest.cpp ${TEST_DIR}/navigation/NavigationTest.cpp
  LIBS reader_engine Qt6::Gui
  LABELS engine navigation wp3)
if(TARGET navigation_test)
  target_include_directories(navigation_test PRIVATE ${CMAKE_SOURCE_DIR})
endif()

lumen_add_gtest(navigation_golden_test
  SOURCES ${TEST_DIR}/navigation/PageGoldenTest.cpp
  LIBS Qt6::Gui
  LABELS engine navigation golden)
if(TARGET navigation_golden_test AND TARGET render-page)
  add_dependencies(navigation_golden_test render-page)
endif()
