# Player core: state and configuration, event bus, keys, play queue, Smartplay, plug-in manager.
lumen_add_gtest(player_playqueue_test
  SOURCES ${TEST_DIR}/PlayQueueTest.cpp
  LIBS player_core testsupport_player
  LABELS playerstate)
lumen_add_gtest(player_config_test
  SOURCES ${TEST_DIR}/GlobalConfigTest.cpp
  LIBS player_core testsupport_player
  LABELS playerstate)
lumen_add_gtest(player_settings_test
  SOURCES ${TEST_DIR}/PlayerSettingsTest.cpp
  LIBS player_core testsupport_player
  LABELS playerstate)
lumen_add_gtest(player_events_keys_test
  SOURCES ${TEST_DIR}/EventKeyHelpersTest.cpp
  LIBS player_core testsupport_player platform
  LABELS playerstate)

# Tune records from a path, as the library and the core's stand-in fill them.
lumen_add_gtest(player_media_info_fill_test
  SOURCES ${TEST_DIR}/MediaInfoFillTest.cpp
  LIBS player_core
  LABELS playerstate)

# The views' keys as playback commands and view actions, without a window.
lumen_add_gtest(player_key_actions_test
  SOURCES ${TEST_DIR}/KeyActionDispatcherTest.cpp
  LIBS player_core Qt6::Gui
  LABELS playerstate)

# The remote control's buttons as playback commands, without a window.
lumen_add_gtest(player_remote_control_test
  SOURCES ${TEST_DIR}/RemoteControlTest.cpp
  LIBS player_core
  LABELS playerstate)

# Fixture plug-ins for the plug-in manager: two decoders, a skin and a library that offers
# neither interface. The test copies them into a plug-in folder of its own.
if(NOT LUMEN_FUZZ)
  set(fixture_plugin_dir ${CMAKE_BINARY_DIR}/tests/fixture_plugins)
  foreach(fixture deca decb skin junk)
    add_library(fixture_${fixture} MODULE ${TEST_DIR}/fixtureplugins/FixturePlugin.cpp)
    target_link_libraries(fixture_${fixture} PRIVATE plugins_api)
    set_target_properties(fixture_${fixture} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${fixture_plugin_dir}
      CXX_VISIBILITY_PRESET hidden)
  endforeach()
  target_compile_definitions(fixture_deca PRIVATE FIXTURE_DECA)
  target_compile_definitions(fixture_decb PRIVATE FIXTURE_DECB)
  target_compile_definitions(fixture_skin PRIVATE FIXTURE_SKIN)
  target_compile_definitions(fixture_junk PRIVATE FIXTURE_JUNK)

  # One case calls a decoder from a second thread.
  lumen_add_gtest(player_plugin_manager_test
    SOURCES ${TEST_DIR}/PluginManagerTest.cpp
    LIBS player_core testsupport_player
    LABELS playerstate threads)
  target_compile_definitions(player_plugin_manager_test PRIVATE FIXTURE_PLUGIN_DIR="${fixture_plugin_dir}")
  add_dependencies(player_plugin_manager_test fixture_deca fixture_decb fixture_skin fixture_junk)

  # initialize() starts the read-ahead reader's thread.
  lumen_add_gtest(player_application_test
    SOURCES ${TEST_DIR}/ApplicationStartTest.cpp
    LIBS player_core testsupport_player
    LABELS playerstate threads)
  target_compile_definitions(player_application_test PRIVATE FIXTURE_PLUGIN_DIR="${fixture_plugin_dir}")
  add_dependencies(player_application_test fixture_deca fixture_skin)
endif()

# Effect pictures and their index files: pictures and indexes made by the test.
lumen_add_gtest(player_effect_images_test
  SOURCES ${TEST_DIR}/EffectImageStoreTest.cpp ${TEST_DIR}/SnqIndexFormatTest.cpp
  LIBS player_core platform testsupport_player Qt6::Core5Compat
  LABELS playerstate)
