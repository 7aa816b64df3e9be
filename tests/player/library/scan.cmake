# The library file and its scan, tune records and library look-ups, and the tunedeck-library
# tool's scan and list commands.
lumen_add_gtest(player_library_file_test
  SOURCES ${TEST_DIR}/LibraryFileTest.cpp
  LIBS player_library player_core platform
  LABELS library)

# The scan reads real MP3 tunes (made with sox and lame) through the build's MP3 decoder plug-in.
if(TARGET vxippplugin)
  lumen_add_gtest(player_library_scan_test
    SOURCES ${TEST_DIR}/LibraryScanTest.cpp ${TEST_DIR}/LibrarySourcesTest.cpp ${TEST_DIR}/MediaLookupTest.cpp
    LIBS player_library player_core platform testsupport_player testsupport_tunes testsupport_files
    LABELS library)
  if(TARGET player_library_scan_test)
    add_dependencies(player_library_scan_test vxippplugin)
  endif()
endif()

if(TARGET vxippplugin AND TARGET tunedeck-library)
  lumen_add_gtest(tunedeck_library_tool_test
    SOURCES ${TEST_DIR}/LibraryToolTest.cpp
    LIBS testsupport_tunes Qt6::Core
    LABELS library tools)
  if(TARGET tunedeck_library_tool_test)
    target_compile_definitions(tunedeck_library_tool_test PRIVATE
      TUNEDECK_LIBRARY_PROGRAM="$<TARGET_FILE:tunedeck-library>")
    add_dependencies(tunedeck_library_tool_test tunedeck-library vxippplugin)
  endif()
endif()
