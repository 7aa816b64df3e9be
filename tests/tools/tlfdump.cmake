# tlfdump lists and verifies the fuzz seeds that tlfwrite made and the sample structured book, and
# fails on a damaged entry; tlfwrite refuses a damage switch it does not know.
if(TARGET tlfdump AND TARGET tlfwrite)
  set(tlf_seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/container)
  function(tlf_case name program status pattern)
    add_test(NAME ${name}
      COMMAND sh ${TEST_DIR}/render-page/expect_exit.sh $<TARGET_FILE:${program}> ${status} ${pattern}
              ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endfunction()
  tlf_case(tlfdump_volumes tlfdump 0 "^main\\.bvf.16.sha1.verified$" ${tlf_seeds}/v220-volumes.tlf)
  tlf_case(tlfdump_crc tlfdump 0 "^t\\.txt.4.crc.verified$" ${tlf_seeds}/v210-crc.tlf)
  tlf_case(tlfdump_version tlfdump 0 "^version: 2\\.10$" ${tlf_seeds}/v210-crc.tlf)
  tlf_case(tlfdump_title tlfdump 0 "^text1: 題名$" ${tlf_seeds}/v200-sha1.tlf)
  tlf_case(tlfdump_damaged tlfdump 1 "^t\\.txt.4.crc.failed$" ${tlf_seeds}/v220-damaged-entry.tlf)
  tlf_case(tlfdump_missing tlfdump 1 "cannot open" ${tlf_seeds}/none.tlf)
  tlf_case(tlfdump_extract tlfdump 0 ".*" ${tlf_seeds}/v200-sha1.tlf --extract README
    ${CMAKE_BINARY_DIR}/tlfdump_readme.out)
  tlf_case(tlfdump_sample_book tlfdump 0 "^text2: 汐見あかり$"
    ${CMAKE_SOURCE_DIR}/samples/Book_Files/KAZEMACHI.TLF)
  tlf_case(tlfwrite_unknown_damage tlfwrite 1 "unknown damage switch: crumple"
    ${CMAKE_BINARY_DIR}/tlfwrite_refused.tlf ${CMAKE_SOURCE_DIR}/tools/tlfwrite/seeds/book.json
    --damage crumple)
endif()

# The books made by rule for paging tests and benchmarks go through tlfwrite and read back whole:
# a chapter of more than 60 KB, a book of 1,000 entries and the linked book of the link tests.
if(TARGET tlfdump AND TARGET tlfwrite)
  foreach(book long-entry many-entries linked)
    add_test(NAME tlfwrite_generated_${book}
      COMMAND $<TARGET_FILE:tlfwrite> ${CMAKE_BINARY_DIR}/generated-${book}.tlf
              ${CMAKE_SOURCE_DIR}/tools/tlfwrite/generated/${book}.json)
    set_tests_properties(tlfwrite_generated_${book} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools"
      FIXTURES_SETUP generated_${book})
  endforeach()
  tlf_case(tlfdump_generated_long_entry tlfdump 0 "^page00001\\.xml.6[0-9]{4}.sha1.verified$"
    ${CMAKE_BINARY_DIR}/generated-long-entry.tlf)
  set_tests_properties(tlfdump_generated_long_entry PROPERTIES FIXTURES_REQUIRED generated_long-entry)
  tlf_case(tlfdump_generated_many_entries tlfdump 0 "^page00999\\.xml.[0-9]+.sha1.verified$"
    ${CMAKE_BINARY_DIR}/generated-many-entries.tlf)
  set_tests_properties(tlfdump_generated_many_entries PROPERTIES FIXTURES_REQUIRED generated_many-entries)
  tlf_case(tlfdump_generated_linked tlfdump 0 "^text/0010\\.xml.[0-9]+.sha1.verified$"
    ${CMAKE_BINARY_DIR}/generated-linked.tlf)
  set_tests_properties(tlfdump_generated_linked PROPERTIES FIXTURES_REQUIRED generated_linked)
endif()

# Damaged and old containers are refused by tlfdump and render-page with the same line naming
# the fault.
if(TARGET tlfdump AND TARGET tlfwrite AND TARGET render-page)
  add_test(NAME tlf_damaged_books_refused
    COMMAND sh ${TEST_DIR}/damaged_books.sh $<TARGET_FILE:tlfdump> $<TARGET_FILE:render-page>
            $<TARGET_FILE:tlfwrite> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/tlf_damaged_books)
  set_tests_properties(tlf_damaged_books_refused PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
endif()
