# Flip-animation entries and time records, then the animation made of an entry run through its
# ticks, taps and sound.
lumen_add_fuzz(flipanim SOURCES ${CMAKE_SOURCE_DIR}/fuzz/flipanim_fuzz.cpp LIBS reader_structured)
