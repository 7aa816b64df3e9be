# Engine start and stop, the engine state's colour tables and the page geometry.
lumen_add_gtest(engine_state_test
  SOURCES ${TEST_DIR}/EngineStateTest.cpp ${TEST_DIR}/EngineViewTest.cpp
  LIBS reader_engine testsupport_engine
  LABELS engine wp1)
