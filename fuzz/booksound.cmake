# The viewer's sound thread body over arbitrary entry bytes, played synchronously into a sink
# that checks what it is given.
if(TARGET reader_structured_sound)
  lumen_add_fuzz(booksound SOURCES ${CMAKE_SOURCE_DIR}/fuzz/booksound_fuzz.cpp
    LIBS reader_structured_sound)
endif()
