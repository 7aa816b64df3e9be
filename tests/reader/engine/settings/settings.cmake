# The settings record and its file, the recent-book list and the presets.
lumen_add_gtest(engine_settings_test
  SOURCES ${TEST_DIR}/ViewerSettingsFileTest.cpp ${TEST_DIR}/RecentBooksAndPresetsTest.cpp
  LIBS reader_engine testsupport_engine testsupport_files
  LABELS engine wp1)
