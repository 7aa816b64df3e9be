# The set-up script, run against a fake package system (no root, nothing installed).
add_test(NAME scripts_install_deps_test
  COMMAND bash ${TEST_DIR}/install_deps_test.sh ${CMAKE_SOURCE_DIR}/scripts/install-deps.sh)
set_tests_properties(scripts_install_deps_test PROPERTIES LABELS scripts)
