# The fixture generator: its probability table against the shared data file, its MQ encoder
# against a decoder written in the test, and every JBIG2 file and plane stream it writes against
# a conforming JBIG2 decoder (jbig2dec, the oracle: scripts/install-deps.sh installs it).
if(TARGET testsupport_ccfgen AND TARGET GTest::gtest)
  find_program(LUMEN_JBIG2DEC jbig2dec REQUIRED)
  lumen_add_gtest(ccfgen_test
    SOURCES ${TEST_DIR}/QeTableTest.cpp ${TEST_DIR}/MqEncoderTest.cpp ${TEST_DIR}/Jbig2OracleTest.cpp
            ${TEST_DIR}/Jbig2Oracle.h ${TEST_DIR}/Jbig2Oracle.cpp ${TEST_DIR}/WriterLayoutTest.cpp
            ${TEST_DIR}/CcfReferenceTest.cpp ${TEST_DIR}/CcfWriterTest.cpp ${TEST_DIR}/CcfOracleTest.cpp
    LIBS testsupport_ccfgen writers_ccf
    LABELS tools)
  target_compile_definitions(ccfgen_test PRIVATE
    LUMEN_JBIG2DEC="${LUMEN_JBIG2DEC}"
    LUMEN_QE_TABLE="${CMAKE_SOURCE_DIR}/tests/data/jbig2/qe-table.txt"
    LUMEN_CCF_GOLDEN="${CMAKE_SOURCE_DIR}/tests/data/ccf/tiny-pictures.hex")
endif()

# The program writes the whole corpus, and refuses what it cannot honour with a message.
if(TARGET ccfgen)
  find_program(LUMEN_JBIG2DEC jbig2dec REQUIRED)
  add_test(NAME ccfgen_all COMMAND sh ${TEST_DIR}/writes_corpus.sh $<TARGET_FILE:ccfgen> ${LUMEN_JBIG2DEC}
    ${CMAKE_BINARY_DIR}/ccfgen-corpus)
  set_tests_properties(ccfgen_all PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  function(ccfgen_case name status pattern)
    add_test(NAME ccfgen_${name}
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/render-page/expect_exit.sh $<TARGET_FILE:ccfgen> ${status}
              ${pattern} ${ARGN})
    set_tests_properties(ccfgen_${name} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endfunction()
  set(in ${CMAKE_BINARY_DIR}/ccfgen-corpus/planes/grey-61x43-b3.pgm)
  ccfgen_case(unknown_command 2 "unknown command frames" frames)
  ccfgen_case(bad_template 2 "--template 4: expected 0 to 3" jbig2 ${in} x.jb2 --template 4)
  ccfgen_case(at_not_decoded_yet 2 "--at 0,0: expected DX,DY pairs" jbig2 ${in} x.jb2 --at 0,0)
  ccfgen_case(at_count 2 "template 0 takes 4 adaptive pixels" jbig2 ${in} x.jb2 --template 0 --at -1,-1)
  ccfgen_case(greymap_as_bitmap 1 "not a portable bitmap" jbig2 ${in} x.jb2)
  ccfgen_case(bad_bits 2 "--bits 9: expected 1 to 8" planes ${in} x.bin --bits 9)
  ccfgen_case(value_above_bits 1 "does not fit 2 bits" planes ${in} x.bin --bits 2)
  ccfgen_case(missing_input 1 "cannot read" planes ${CMAKE_BINARY_DIR}/no-such.pgm x.bin)
  set_tests_properties(ccfgen_bad_template ccfgen_at_not_decoded_yet ccfgen_at_count ccfgen_greymap_as_bitmap ccfgen_bad_bits ccfgen_value_above_bits
    PROPERTIES DEPENDS ccfgen_all)
endif()
