# A structured book's font attribute (Shift_JIS family names separated by ","), split into the
# families the viewer tries in order.
lumen_add_fuzz(fontfamilylist
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fontfamilylist_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/ui/FontFamilyList.cpp
  LIBS reader_engine Qt6::Core)
if(TARGET fontfamilylist)
  target_include_directories(fontfamilylist PRIVATE ${CMAKE_SOURCE_DIR})
endif()
if(TARGET fontfamilylist_replay)
  target_include_directories(fontfamilylist_replay PRIVATE ${CMAKE_SOURCE_DIR})
endif()
