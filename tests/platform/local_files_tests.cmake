# File names as bytes, file kinds before opening, whole-file replacement.
lumen_add_gtest(platform_local_files_test
  SOURCES ${TEST_DIR}/LocalFilesTest.cpp
  LIBS platform testsupport_files
  LABELS platform)
