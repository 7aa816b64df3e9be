# Plain-text layout: character classes, line composition, kinsoku and page drawing, on an
# offscreen page image. The page tests read the sample books and the pinned TEC fonts.
lumen_add_gtest(plainlayout_test
  SOURCES ${TEST_DIR}/LineComposeTest.cpp ${TEST_DIR}/LayoutLiteralsTest.cpp
          ${TEST_DIR}/KinsokuTest.cpp ${TEST_DIR}/PlainPageTest.cpp
          ${TEST_DIR}/PlainGlyphsTest.cpp
  LIBS reader_engine testsupport_engine platform Qt6::Gui
  LABELS wp2 layout)

lumen_add_gtest(plainlayout_golden_test
  SOURCES ${TEST_DIR}/PlainLayoutGoldenTest.cpp ${TEST_DIR}/PageLayoutGoldenTest.cpp
  LIBS reader_engine testsupport_engine testsupport_golden platform Qt6::Gui
  LABELS layout golden)
