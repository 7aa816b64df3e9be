lumen_add_gtest(plugins_api_test
  SOURCES ${TEST_DIR}/PluginApiTest.cpp
  LIBS plugins_api
  LABELS mp3plugin)
