lumen_add_gtest(mp3plugin_id3_test
  SOURCES ${TEST_DIR}/Id3TagsTest.cpp
  LIBS mp3plugin_id3 plugins_api testsupport_tunes Qt6::Core5Compat
  LABELS mp3plugin)

if(TARGET mp3plugin_core)
  # Also in the ThreadSanitizer run (label threads), with the stream, the loaded plug-in and the
  # engine test: they load the real decoder with its kernel choice.
  lumen_add_gtest(mp3plugin_stream_test
    SOURCES ${TEST_DIR}/Mp3StreamTest.cpp
    LIBS mp3plugin_core testsupport_plugins testsupport_tunes platform
    LABELS mp3plugin threads)
endif()

if(TARGET vxippplugin)
  lumen_add_gtest(mp3plugin_load_test
    SOURCES ${TEST_DIR}/PluginLoadTest.cpp
    LIBS plugins_api testsupport_plugins testsupport_tunes Qt6::Core platform
    LABELS mp3plugin threads)
  if(TARGET mp3plugin_load_test)
    add_dependencies(mp3plugin_load_test vxippplugin)
  endif()
endif()

if(TARGET mp3towav)
  lumen_add_gtest(mp3plugin_mp3towav_test
    SOURCES ${TEST_DIR}/Mp3ToWavTest.cpp
    LIBS plugins_api testsupport_tunes Qt6::Core platform
    LABELS mp3plugin)
  if(TARGET mp3plugin_mp3towav_test)
    add_dependencies(mp3plugin_mp3towav_test mp3towav vxippplugin)
    # The damage table runs the frame decoder's own driver beside the plug-in's.
    if(TARGET mp3framedec)
      add_dependencies(mp3plugin_mp3towav_test mp3framedec)
    endif()
  endif()
endif()

if(TARGET mp3plugin_core)
  lumen_add_gtest(mp3plugin_block_cache_test
    SOURCES ${TEST_DIR}/BlockCachedFileTest.cpp
    LIBS mp3plugin_core Qt6::Core
    LABELS mp3plugin)
  lumen_add_gtest(mp3plugin_damage_test
    SOURCES ${TEST_DIR}/Mp3DamageTest.cpp
    LIBS mp3plugin_core testsupport_tunes platform
    LABELS mp3plugin)
endif()

# The plug-in played by the engine, on its audio and read-ahead threads.
if(TARGET vxippplugin AND TARGET testsupport_player)
  lumen_add_gtest(mp3plugin_engine_test
    SOURCES ${TEST_DIR}/Mp3EnginePlaybackTest.cpp
    LIBS player_core testsupport_tdtone testsupport_player testsupport_plugins testsupport_tunes plugins_api Qt6::Core platform
    LABELS mp3plugin threads)
  if(TARGET mp3plugin_engine_test)
    add_dependencies(mp3plugin_engine_test vxippplugin)
  endif()
endif()

# The plug-in's copy of the platform's rule for names that are not UTF-8.
lumen_add_gtest(plugins_native_path_test
  SOURCES ${TEST_DIR}/NativePathTest.cpp
  LIBS plugins_api platform Qt6::Core
  LABELS mp3plugin)
