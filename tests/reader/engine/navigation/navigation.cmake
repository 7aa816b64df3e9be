# Opening plain-text books, block reads and page navigation, on an offscreen page image with the
# pinned TEC font; the page goldens compare render-page's PNGs and line dumps.
lumen_add_gtest(navigation_test
  SOURCES ${TEST_DIR}/BookFileTest.cpp ${TEST_DIR}/NavigationTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader Qt6::Gui
  LABELS engine navigation wp3)

lumen_add_gtest(navigation_golden_test
  SOURCES ${TEST_DIR}/PageGoldenTest.cpp
  LIBS testsupport_engine Qt6::Gui
  LABELS engine navigation golden)
if(TARGET navigation_golden_test AND TARGET render-page)
  add_dependencies(navigation_golden_test render-page)
endif()

# Large windows (1920 x 1080, 3840 x 2160): full pages, exact paging, the page-ready repeat and
# the widened tables. One program run as two tests, the 3840 x 2160 pages apart, so that the two
# share the cores.
if(NOT LUMEN_FUZZ)
  add_executable(navigation_capacity_test ${TEST_DIR}/CapacityTest.cpp)
  target_link_libraries(navigation_capacity_test PRIVATE reader_engine testsupport_engine testsupport_reader Qt6::Gui
    GTest::gtest GTest::gtest_main)
  lumen_test_include_root(navigation_capacity_test)
  set_target_properties(navigation_capacity_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME navigation_capacity_test COMMAND navigation_capacity_test --gtest_filter=-*/LargeWindow.*/Uhd*)
  add_test(NAME navigation_capacity_uhd_test COMMAND navigation_capacity_test --gtest_filter=*/LargeWindow.*/Uhd*)
  set_tests_properties(navigation_capacity_test navigation_capacity_uhd_test PROPERTIES
    ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "engine;navigation")
endif()

# Kinsoku at every window size: a dense book of closing-mark runs paged to its end and back at
# sizes from 240x320 to 3840x2160 in every layout mode.
lumen_add_gtest(kinsoku_sweep_test
  SOURCES ${TEST_DIR}/KinsokuSweepTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader Qt6::Gui
  LABELS engine navigation layout)
