# Mask records and the polygon shapes of link areas; the first byte chooses which.
lumen_add_fuzz(linkrecords SOURCES ${CMAKE_SOURCE_DIR}/fuzz/linkrecords_fuzz.cpp
  LIBS reader_structured testsupport_container)
