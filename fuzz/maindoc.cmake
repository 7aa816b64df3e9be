# The compiled main document: the input is split into its named entries, loaded, and every
# entry's page parsed twice.
lumen_add_fuzz(maindoc SOURCES ${CMAKE_SOURCE_DIR}/fuzz/maindoc_fuzz.cpp
  LIBS reader_structured testsupport_container)
