lumen_add_gtest(platform_audio_test
  SOURCES ${TEST_DIR}/AudioOutputTest.cpp
  LIBS platform Qt6::Core
  LABELS audio)
