# Every command-line tool with --help, -h, an unknown option and a "-"-led name where a file goes:
# the exit status, the usage on the right stream, and nothing left in the working folder. One test
# a tool, rows of one table; the scripts under tools/ by their file's name.
set(argument_tools ccfdecode ccfgen dsptables fontsheet imageseeds jbig2seeds kipconvert maindocseeds
  mp3framedec mp3tablegen mp3towav recordseeds render-page skin-pics skin-preview tecwriter tlfdump tlfwrite
  tunedeck-library tunedeck-pics tunedeck-play xmltree-dump)
set(argument_scripts make_bmp_seeds.py make-seeds.py make-link-seeds.py make_xmltree_seeds.py expat_events.py
  make-music.sh make_fixtures.sh make_bench_fixtures.sh make_booksound_seeds.sh make_sound_book.sh
  make-container-seeds.sh)
set(argument_tools_built TRUE)
foreach(tool ${argument_tools})
  if(NOT TARGET ${tool})
    set(argument_tools_built FALSE)
  endif()
endforeach()
if(argument_tools_built)
  foreach(tool ${argument_tools} ${argument_scripts})
    add_test(NAME tools_arguments_${tool}
      COMMAND bash ${TEST_DIR}/arguments/argument_table.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR} ${tool})
    set_tests_properties(tools_arguments_${tool} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS "tools")
  endforeach()
endif()
