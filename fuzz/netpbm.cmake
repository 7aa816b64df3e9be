# The portable bitmap and greymap reader ccfgen takes its pages and planes from: plain and binary
# forms, comments, sizes and maxvals; what it reads is written back and read again.
lumen_add_fuzz(netpbm SOURCES ${CMAKE_SOURCE_DIR}/fuzz/netpbm_fuzz.cpp LIBS writers_ccf)
