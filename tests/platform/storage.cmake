# The storages the lists offer (ids, roots, availability) and their free space.
lumen_add_gtest(platform_storage_test
  SOURCES ${TEST_DIR}/StorageTest.cpp
  LIBS platform Qt6::Core
  LABELS playerstate)
