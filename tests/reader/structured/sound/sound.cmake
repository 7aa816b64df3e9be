# The viewer's sound thread: its PCM through the WAV output, its requests, starts and stops (with
# a gated sink; also under ThreadSanitizer), and real sound through a private sound daemon.
if(TARGET mp3framedec)
  lumen_add_gtest(sound_output_test
    SOURCES ${TEST_DIR}/SoundOutputTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_container testsupport_engine
         platform Qt6::Gui
    LABELS structured threads)
  lumen_add_gtest(sound_thread_test
    SOURCES ${TEST_DIR}/SoundThreadTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_container testsupport_engine
         platform Qt6::Gui
    LABELS structured threads)
  lumen_add_gtest(sound_pulse_e2e_test
    SOURCES ${TEST_DIR}/SoundPulseTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_container testsupport_engine
         platform Qt6::Gui
    LABELS e2e)
  foreach(test sound_output_test sound_thread_test sound_pulse_e2e_test)
    if(TARGET ${test})
      target_compile_definitions(${test} PRIVATE LUMEN_MP3FRAMEDEC="$<TARGET_FILE:mp3framedec>")
      add_dependencies(${test} mp3framedec)
    endif()
  endforeach()
  if(TARGET sound_output_test AND TARGET tlfwrite)
    target_compile_definitions(sound_output_test PRIVATE LUMEN_TLFWRITE="$<TARGET_FILE:tlfwrite>")
    add_dependencies(sound_output_test tlfwrite)
  endif()
endif()
