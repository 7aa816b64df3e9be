# render-page refuses what it cannot honour with a message naming the argument: one case per
# line, with the exit status and a pattern (extended regex) the output must hold. The pinned font
# folder holds the TEC sizes 16 and 24 only.
if(TARGET render-page)
  set(render_page_book ${CMAKE_SOURCE_DIR}/samples/Book_Files/KISSATEN.TXT)
  set(render_page_out ${CMAKE_BINARY_DIR}/render_page_refused.png)
  set(render_page_fonts ${CMAKE_SOURCE_DIR}/tests/data/fonts)
  set(render_page_empty_book ${CMAKE_BINARY_DIR}/render_page_empty.txt)
  file(WRITE ${render_page_empty_book} "")

  function(render_page_case name status pattern)
    add_test(NAME render_page_${name}
      COMMAND sh ${TEST_DIR}/render-page/expect_exit.sh $<TARGET_FILE:render-page> ${status} ${pattern}
              ${ARGN})
    set_tests_properties(render_page_${name} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endfunction()

  set(b ${render_page_book})
  set(o ${render_page_out})
  render_page_case(help 0 "3  portrait holding, horizontal writing" --help)
  render_page_case(font_size_the_fonts_lack 2 "--font-size 20: .* 16, 24$"
    ${b} ${o} --fonts ${render_page_fonts} --font-size 20)
  render_page_case(font_size_out_of_range 2 "--font-size 99: expected" ${b} ${o} --font-size 99)
  render_page_case(unknown_option 2 "unknown option --colour" ${b} ${o} --colour)
  render_page_case(bad_mode 2 "--mode 4: expected a layout mode 0-3" ${b} ${o} --mode 4)
  render_page_case(mode_without_value 2 "--mode needs a value" ${b} ${o} --mode)
  render_page_case(bad_size 2 "--size 480: expected WxH" ${b} ${o} --size 480)
  render_page_case(bad_command_list 2 "--commands 4,x: expected" ${b} ${o} --commands 4,x)
  render_page_case(page_and_commands 2 "--page and --commands exclude each other"
    ${b} ${o} --page 2 --commands 4)
  render_page_case(missing_book 2 "no-such-book.txt: no such file" ${CMAKE_BINARY_DIR}/no-such-book.txt ${o})
  render_page_case(book_is_a_folder 2 "not a readable file" ${CMAKE_SOURCE_DIR}/samples ${o})
  render_page_case(missing_output 2 "missing OUT.png" ${b})
  render_page_case(missing_font_folder 2 "--fonts .*no-such-fonts: no such folder"
    ${b} ${o} --fonts ${CMAKE_BINARY_DIR}/no-such-fonts)
  render_page_case(book_that_does_not_open 1 "cannot open .* as a plain-text or structured book" ${render_page_empty_book} ${o})
endif()

# Special files, names that are not UTF-8 and a file-size limit.
if(TARGET render-page)
  add_test(NAME render_page_refuses_non_files
    COMMAND bash ${TEST_DIR}/render-page/refuses_non_files.sh $<TARGET_FILE:render-page> ${render_page_book})
  set_tests_properties(render_page_refuses_non_files PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
endif()

# Structured books: the same options, positions as ENTRY:OFFSET:UNIT. The span check runs once
# the structured page layout is part of the build.
if(TARGET render-page)
  set(render_page_tlf ${CMAKE_SOURCE_DIR}/samples/Book_Files/KAZEMACHI.TLF)
  render_page_case(structured_bad_size 2 "--size 10x10: expected WxH" ${render_page_tlf} ${o} --size 10x10)
  render_page_case(structured_bad_commands 2 "--commands ,: expected" ${render_page_tlf} ${o} --commands ,)
  if(EXISTS ${CMAKE_SOURCE_DIR}/reader/structured/layout/StructuredPaging.h)
    add_test(NAME render_page_structured_span
      COMMAND sh ${TEST_DIR}/render-page/structured_span.sh $<TARGET_FILE:render-page> ${render_page_tlf}
              ${render_page_fonts} ${CMAKE_BINARY_DIR}/render_page_structured)
    set_tests_properties(render_page_structured_span PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
    # The sample book's bibliography (command 93): the same page whatever the layout mode.
    add_test(NAME render_page_structured_bookinfo_lines
      COMMAND sh ${TEST_DIR}/render-page/structured_lines.sh $<TARGET_FILE:render-page> ${render_page_tlf}
              ${render_page_fonts} ${CMAKE_BINARY_DIR}/render_page_bookinfo 93
              ${TEST_DIR}/render-page/kazemachi-bookinfo.lines 0 1 2 3)
    set_tests_properties(render_page_structured_bookinfo_lines PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endif()
endif()
