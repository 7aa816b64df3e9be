# The book container reader: digests, round trips, the status tables and damaged files.
lumen_add_gtest(container_reader_test
  SOURCES ${TEST_DIR}/BookInfoRecordTest.cpp ${TEST_DIR}/ContainerDigestTest.cpp ${TEST_DIR}/ContainerRoundTripTest.cpp
          ${TEST_DIR}/ContainerStatusTest.cpp ${TEST_DIR}/ContainerThreadsTest.cpp
          ${TEST_DIR}/ContainerFixture.h
  LIBS reader_structured testsupport_container platform Qt6::Core
  LABELS structured)

# The main document writer: record framing, references and damage switches, a manifest with a
# document through tlfwrite and tlfdump, and the sample book against its manifest.
lumen_add_gtest(main_document_writer_test
  SOURCES ${TEST_DIR}/MainDocumentWriterTest.cpp
  LIBS testsupport_container reader_structured Qt6::Core
  LABELS structured)
if(TARGET main_document_writer_test AND TARGET tlfwrite AND TARGET tlfdump)
  target_compile_definitions(main_document_writer_test PRIVATE
    LUMEN_TLFWRITE="$<TARGET_FILE:tlfwrite>" LUMEN_TLFDUMP="$<TARGET_FILE:tlfdump>")
  add_dependencies(main_document_writer_test tlfwrite tlfdump)
endif()
