# A structured book's font attribute (Shift_JIS family names separated by ","), split into the
# families the viewer tries in order.
lumen_add_fuzz(fontfamilylist
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fontfamilylist_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/ui/dialogs/FontFamilyList.cpp
  LIBS reader_ui_headers reader_engine Qt6::Core)
