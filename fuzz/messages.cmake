# Messages between programs as the session bus delivers them: a signature and argument bytes
# decoded by the parameter types, and encoded back.
lumen_add_fuzz(messages SOURCES ${CMAKE_SOURCE_DIR}/fuzz/messages_fuzz.cpp LIBS platform)
