# File names as bytes, file kinds before opening, whole-file replacement, the copies of damaged
# saved files.
lumen_add_gtest(platform_local_files_test
  SOURCES ${TEST_DIR}/LocalFilesTest.cpp ${TEST_DIR}/DamagedFilesTest.cpp
  LIBS platform testsupport_files
  LABELS platform)

# The check every input path passes before it is read: kinds, bounds, names that are not UTF-8.
lumen_add_gtest(platform_input_file_test
  SOURCES ${TEST_DIR}/InputFileTest.cpp
  LIBS platform_inputfile Qt6::Core
  LABELS platform)

# The writer of every output: what a path may be, modes, inputs kept, streaming writes, failures
# and termination signals that leave nothing behind.
lumen_add_gtest(platform_output_file_test
  SOURCES ${TEST_DIR}/OutputFileTest.cpp
  LIBS platform_outputfile platform_inputfile testsupport_files Qt6::Core
  LABELS platform)
