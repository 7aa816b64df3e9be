# The mount table (the kernel's "/proc/self/mounts" form) read for the card slots and other media.
lumen_add_fuzz(mounttable SOURCES ${CMAKE_SOURCE_DIR}/fuzz/mounttable_fuzz.cpp LIBS platform)
