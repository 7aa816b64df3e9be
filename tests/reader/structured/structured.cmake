# The book container reader: digests, round trips, the status tables and damaged files.
lumen_add_gtest(container_reader_test
  SOURCES ${TEST_DIR}/BookInfoRecordTest.cpp ${TEST_DIR}/ContainerDigestTest.cpp ${TEST_DIR}/ContainerRoundTripTest.cpp
          ${TEST_DIR}/ContainerStatusTest.cpp ${TEST_DIR}/ContainerThreadsTest.cpp
          ${TEST_DIR}/ContainerFixture.h
  LIBS reader_structured testsupport_container platform Qt6::Core
  LABELS structured)

# The compiled main document: its model and evaluators.
lumen_add_gtest(document_model_test
  SOURCES ${TEST_DIR}/DocumentModelTest.cpp
  LIBS reader_structured
  LABELS structured)
