# SIGTERM, SIGINT and SIGHUP in one process: open boxes closed first, the close request from the
# main loop.
lumen_add_gtest(platform_termination_signals_test
  SOURCES ${TEST_DIR}/TerminationSignalsTest.cpp
  LIBS platform_widgets Qt6::Widgets
  LABELS playerstate)
