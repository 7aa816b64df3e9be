# The viewer's sound thread: its PCM through the WAV output, its requests, starts and stops (with
# a gated sink; also under ThreadSanitizer), and real sound through a private sound daemon. The
# sounds, their decoder PCM and the book holding them are made at build time.
if(TARGET mp3framedec AND TARGET tlfwrite AND NOT LUMEN_FUZZ)
  set(sound_book_dir ${CMAKE_BINARY_DIR}/tests/soundbook)
  add_custom_command(OUTPUT ${sound_book_dir}/SOUNDS.TLF
    COMMAND ${CMAKE_SOURCE_DIR}/tools/mp3fixtures/make_sound_book.sh ${sound_book_dir}
            $<TARGET_FILE:tlfwrite> $<TARGET_FILE:mp3framedec> ${TEST_DIR}/sound-book.json
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/mp3fixtures/make_sound_book.sh ${TEST_DIR}/sound-book.json
            tlfwrite mp3framedec
    COMMENT "Making the sound tests' book")
  add_custom_target(sound_book DEPENDS ${sound_book_dir}/SOUNDS.TLF)

  lumen_add_gtest(sound_output_test
    SOURCES ${TEST_DIR}/SoundOutputTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_engine platform Qt6::Gui
    LABELS structured threads)
  lumen_add_gtest(sound_thread_test
    SOURCES ${TEST_DIR}/SoundThreadTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_engine platform Qt6::Gui
    LABELS structured threads)
  lumen_add_gtest(sound_pulse_e2e_test
    SOURCES ${TEST_DIR}/SoundPulseTest.cpp ${TEST_DIR}/SoundFixture.h
    LIBS reader_structured_sound reader_structured reader_engine testsupport_engine platform Qt6::Gui testsupport_sound
    LABELS e2e)
  foreach(test sound_output_test sound_thread_test sound_pulse_e2e_test)
    target_compile_definitions(${test} PRIVATE LUMEN_SOUND_BOOK_DIR="${sound_book_dir}")
    add_dependencies(${test} sound_book)
  endforeach()
endif()
