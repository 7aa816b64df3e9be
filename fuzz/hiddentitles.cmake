lumen_add_fuzz(hiddentitles
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/hiddentitles_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/HiddenTitleList.cpp
          ${CMAKE_SOURCE_DIR}/reader/ui/BookLibraryHeader.cpp
  LIBS reader_ui_headers reader_engine platform Qt6::Core)
