# The music library's files: the attribute store and its file, the playlist files, and what a
# failed write leaves behind.
lumen_add_gtest(player_library_attributes_test
  SOURCES ${TEST_DIR}/TuneAttributesTest.cpp
  LIBS player_library player_core testsupport_player
  LABELS library)
lumen_add_gtest(player_library_playlists_test
  SOURCES ${TEST_DIR}/PlaylistFilesTest.cpp
  LIBS player_library player_core platform testsupport_player
  LABELS library)
lumen_add_gtest(player_library_file_writes_test
  SOURCES ${TEST_DIR}/FileWritesTest.cpp
  LIBS player_library player_core platform testsupport_player testsupport_files
  LABELS library)
lumen_add_gtest(player_library_effect_purge_test
  SOURCES ${TEST_DIR}/EffectIndexPurgeTest.cpp
  LIBS player_library player_core
  LABELS library)

# The player's saved files found damaged: the copy kept, the whole part kept, the read bounded.
lumen_add_gtest(player_damaged_saved_files_test
  SOURCES ${TEST_DIR}/DamagedSavedFilesTest.cpp
  LIBS player_library player_core platform testsupport_files
  LABELS library)
