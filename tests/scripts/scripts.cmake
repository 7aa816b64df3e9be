# The set-up script, run against a fake package system (no root, nothing installed).
add_test(NAME scripts_install_deps_test
  COMMAND bash ${TEST_DIR}/install_deps_test.sh ${CMAKE_SOURCE_DIR}/scripts/install-deps.sh)
set_tests_properties(scripts_install_deps_test PROPERTIES LABELS scripts)

# --help, -h, an unknown option and a stray operand for every script of scripts/, run beside
# stand-ins for the commands they would start: answered, and nothing started.
add_test(NAME scripts_arguments_test COMMAND bash ${TEST_DIR}/script_arguments_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(scripts_arguments_test PROPERTIES LABELS scripts)

# The source checks of scripts/precommit.sh (include graph, words of the tree) on trees of their own.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME scripts_source_checks_test COMMAND ${Python3_EXECUTABLE} ${TEST_DIR}/check_scripts_test.py)
set_tests_properties(scripts_source_checks_test PROPERTIES LABELS "scripts;graph")
