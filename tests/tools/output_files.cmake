# Every tool that writes a file, against outputs that are an input, a FIFO, /dev/full, a folder or
# on a full file system, under umask 077, over a 0600 file and through a link, and interrupted by
# SIGTERM, SIGINT and SIGHUP while its output is being written: one test a tool, rows of one table.
set(output_file_targets render-page mp3towav mp3framedec tlfwrite ccfgen ccfdecode tlfdump kipconvert
  mp3tablegen tecwriter fontsheet jbig2seeds maindocseeds imageseeds recordseeds skin-preview skin-pics
  tunedeck-pics dsptables tunedeck-library vxippplugin tec_fonts testsupport_renamehold)
set(output_file_targets_built TRUE)
foreach(target ${output_file_targets})
  if(NOT TARGET ${target})
    set(output_file_targets_built FALSE)
  endif()
endforeach()
if(output_file_targets_built)
  foreach(tool render-page mp3towav mp3framedec tlfwrite ccfgen ccfdecode tlfdump kipconvert mp3tablegen
      tecwriter fontsheet ccfgen-bench jbig2seeds maindocseeds imageseeds recordseeds skin-preview skin-pics
      tunedeck-pics dsptables ccfgen-all tunedeck-library)
    add_test(NAME tools_output_${tool}
      COMMAND bash ${TEST_DIR}/output-files/output_table.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR}
              $<TARGET_FILE:testsupport_renamehold> ${LUMEN_TEC_SOURCE_FONT} ${tool})
    set_tests_properties(tools_output_${tool} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endforeach()
endif()
