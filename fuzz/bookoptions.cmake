lumen_add_fuzz(bookoptions SOURCES ${CMAKE_SOURCE_DIR}/fuzz/bookoptions_fuzz.cpp LIBS reader_engine testsupport_reader)
