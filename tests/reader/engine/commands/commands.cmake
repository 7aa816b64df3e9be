# The command dispatcher, the key and pointer handlers, the engine timers with automatic play,
# and the plain-text search, against a recording front end and a fake engine timer; the second
# program opens generated books of 60-byte lines and selects text on laid-out pages.
lumen_add_gtest(engine_commands_test
  SOURCES ${TEST_DIR}/EngineTimersTest.cpp ${TEST_DIR}/DispatcherTest.cpp
          ${TEST_DIR}/InputHandlersTest.cpp
  LIBS reader_engine testsupport_engine Qt6::Gui
  LABELS engine wp3 commands)
lumen_add_gtest(engine_commands_book_test
  SOURCES ${TEST_DIR}/SearchTest.cpp ${TEST_DIR}/AutoPlayBookTest.cpp
          ${TEST_DIR}/DispatcherBookTest.cpp ${TEST_DIR}/SelectionTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader Qt6::Gui
  LABELS engine wp3 commands)
