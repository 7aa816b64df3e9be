# Book containers: the reader works on paths, so each input is written to a file first.
lumen_add_fuzz(container SOURCES ${CMAKE_SOURCE_DIR}/fuzz/container_fuzz.cpp
  LIBS reader_structured)
