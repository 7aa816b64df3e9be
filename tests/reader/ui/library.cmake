# The book library (listing, headers, hidden titles, folder and card rules) on temporary trees.
# Its sources are compiled in directly, so that the tests do not wait on the rest of the front end.
set(library_ui_sources
  ${CMAKE_SOURCE_DIR}/reader/ui/library/BookLibrary.cpp
  ${CMAKE_SOURCE_DIR}/reader/ui/library/BookLibraryHeader.cpp
  ${CMAKE_SOURCE_DIR}/reader/ui/library/HiddenTitleList.cpp)

lumen_add_gtest(ui_library_test
  SOURCES ${TEST_DIR}/library/HiddenTitleListTest.cpp ${TEST_DIR}/library/BookLibraryTest.cpp
          ${library_ui_sources}
  LIBS reader_ui_headers reader_engine platform testsupport_files Qt6::Widgets Qt6::Core5Compat
  LABELS ui library)

# lumenReader's saved files found damaged: the copy kept, the whole part used, the read bounded.
lumen_add_gtest(reader_damaged_saved_files_test
  SOURCES ${TEST_DIR}/library/DamagedSavedFilesTest.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/library/HiddenTitleList.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/DamagedFileNotice.cpp
  LIBS reader_ui_headers reader_engine platform platform_widgets testsupport_engine testsupport_files
       Qt6::Widgets
  LABELS ui library)
