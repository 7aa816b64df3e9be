lumen_add_fuzz(userdata SOURCES ${CMAKE_SOURCE_DIR}/fuzz/userdata_fuzz.cpp LIBS reader_engine testsupport_reader)
