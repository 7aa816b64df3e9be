lumen_add_fuzz(hiddentitles
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/hiddentitles_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/library/HiddenTitleList.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/library/BookLibraryHeader.cpp
  LIBS reader_ui_headers reader_engine platform Qt6::Core)
