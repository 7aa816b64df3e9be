# The per-book record files (buffered writer, option file, user-data file, file copy) against the
# stand-in structured-book engine; their atomic replacement under a file-size limit; the settings
# save that reports them; the book entry device under Qt's image reader.
lumen_add_gtest(engine_records_test
  SOURCES ${TEST_DIR}/RecordIoTest.cpp ${TEST_DIR}/BookOptionsFileTest.cpp ${TEST_DIR}/UserDataFileTest.cpp
          ${TEST_DIR}/FileCopyTest.cpp ${TEST_DIR}/AtomicRecordWriteTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader testsupport_files Qt6::Gui
  LABELS engine records)
lumen_add_gtest(engine_records_engine_test
  SOURCES ${TEST_DIR}/UserDataSettingsTest.cpp ${TEST_DIR}/BookEntryDeviceTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader Qt6::Gui
  LABELS engine records)
# Guarded container reads from a second thread while the UI thread decodes a picture.
lumen_add_gtest(engine_records_threads_test
  SOURCES ${TEST_DIR}/GuardedReadThreadsTest.cpp
  LIBS reader_engine testsupport_engine testsupport_reader Qt6::Gui
  LABELS engine records threads)
