# Font tests: the TEC font library, the registered-font list and the font-size functions. They read
# the fonts the build generates and run tecwriter, so both are built first.
lumen_add_gtest(tecfont_test
  SOURCES ${TEST_DIR}/TecFontTest.cpp
  LIBS reader_engine testsupport_engine Qt6::Core
  LABELS fonts)
if(TARGET tecfont_test)
  add_dependencies(tecfont_test tec_fonts tecwriter)
endif()

lumen_add_gtest(fontregistry_test
  SOURCES ${TEST_DIR}/FontRegistryTest.cpp
  LIBS reader_engine testsupport_engine Qt6::Gui
  LABELS fonts)
if(TARGET fontregistry_test)
  add_dependencies(fontregistry_test tecwriter)
endif()

lumen_add_gtest(fontsizes_test
  SOURCES ${TEST_DIR}/FontSizesTest.cpp
  LIBS reader_engine testsupport_engine Qt6::Gui
  LABELS fonts)
