# Effect-picture index files (".snq"): any bytes scanned as index lines, read by the picture store
# of a tune whose folder holds a few pictures, written back and read again.
lumen_add_fuzz(snq_index SOURCES ${CMAKE_SOURCE_DIR}/fuzz/snq_index_fuzz.cpp LIBS player_core platform)
