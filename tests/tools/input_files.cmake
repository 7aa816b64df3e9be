# Every tool that reads an input file against a FIFO, /dev/zero, a folder and a sparse 2 GiB file
# (each must end, fail and say why), and with a name that is not UTF-8; and the exit statuses of
# inputs that are empty, random or cut short.
set(input_file_tools render-page mp3towav tunedeck-play mp3framedec tlfdump xmltree-dump ccfdecode
  kipconvert ccfgen tunedeck-library tlfwrite vxippplugin)
set(input_file_tools_built TRUE)
foreach(tool ${input_file_tools})
  if(NOT TARGET ${tool})
    set(input_file_tools_built FALSE)
  endif()
endforeach()
if(input_file_tools_built)
  foreach(script refusal_table exit_codes)
    add_test(NAME tools_input_${script}
      COMMAND bash ${TEST_DIR}/input-files/${script}.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
    set_tests_properties(tools_input_${script} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endforeach()
endif()
