# Every tool that draws runs without a display: each is started with DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM unset and must write its pictures.
set(drawing_out ${CMAKE_BINARY_DIR}/tests/without-display)
function(drawing_tool_case name output)
  if(TARGET ${name})
    add_test(NAME tool_without_display_${name}
      COMMAND sh ${TEST_DIR}/drawing/without_display.sh ${output} $<TARGET_FILE:${name}> ${ARGN})
    set_tests_properties(tool_without_display_${name} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endif()
endfunction()
drawing_tool_case(skin-preview ${drawing_out}/skin-preview ${drawing_out}/skin-preview)
drawing_tool_case(skin-pics ${drawing_out}/skin-pics ${drawing_out}/skin-pics)
drawing_tool_case(tunedeck-pics ${drawing_out}/tunedeck-pics ${drawing_out}/tunedeck-pics)
drawing_tool_case(fontsheet ${drawing_out}/fontsheet.png ${drawing_out}/fontsheet.png)
drawing_tool_case(render-page ${drawing_out}/render-page.png
  ${CMAKE_SOURCE_DIR}/samples/Book_Files/KISSATEN.TXT ${drawing_out}/render-page.png)
