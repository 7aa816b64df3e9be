# The library limit: its conditions over library tunes.
lumen_add_gtest(player_library_limit_test
  SOURCES ${TEST_DIR}/LibraryLimitTest.cpp
  LIBS player_library testsupport_player
  LABELS library)

# The limit command of tunedeck-library, run as a program: the tool itself ("tunedeck-library
# limit ...") when its main is in the tree, else a small driver of the command alone.
lumen_add_gtest(tunedeck_library_limit_command_test
  SOURCES ${TEST_DIR}/LimitCommandTest.cpp
  LIBS Qt6::Core
  LABELS library tools)
if(TARGET tunedeck_library_limit_command_test)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tools/tunedeck-library/main.cpp)
    set(limit_command_program tunedeck-library)
    set(limit_command_prefix limit)
  else()
    add_executable(tunedeck_library_limit_driver ${TEST_DIR}/limitdriver/main.cpp
      ${CMAKE_SOURCE_DIR}/tools/tunedeck-library/LimitCommand.cpp)
    target_link_libraries(tunedeck_library_limit_driver PRIVATE player_library toolsupport_qtargs Qt6::Core)
    set_target_properties(tunedeck_library_limit_driver PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(limit_command_program tunedeck_library_limit_driver)
    set(limit_command_prefix "")
  endif()
  target_compile_definitions(tunedeck_library_limit_command_test PRIVATE
    LIMIT_COMMAND_PROGRAM="$<TARGET_FILE:${limit_command_program}>"
    LIMIT_COMMAND_PREFIX="${limit_command_prefix}")
  add_dependencies(tunedeck_library_limit_command_test ${limit_command_program})
endif()
