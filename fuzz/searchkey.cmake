# Any text (the search edit's or pasted) cut into the engine's Shift_JIS search key.
lumen_add_fuzz(searchkey
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/searchkey_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/ui/dialogs/SearchKey.cpp
  LIBS reader_ui_headers reader_engine Qt6::Core)
