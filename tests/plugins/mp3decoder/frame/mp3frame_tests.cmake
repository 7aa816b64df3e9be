# Layer III frame decoder: tables, ring and statuses, frame-writer round trips, accuracy against a
# reference decoder on generated fixtures.
if(TARGET mp3frame AND TARGET writers_mp3tables)
  lumen_add_gtest(mp3frame_tables_test
    SOURCES ${TEST_DIR}/Mp3TablesTest.cpp
    LIBS mp3frame writers_mp3tables
    LABELS mp3frame)
endif()

if(TARGET mp3frame AND TARGET testsupport_mp3)
  lumen_add_gtest(mp3frame_stream_test
    SOURCES ${TEST_DIR}/Mp3StreamStatusTest.cpp
    LIBS mp3frame testsupport_mp3
    LABELS mp3frame threads)
endif()

if(TARGET mp3frame AND TARGET mp3framedec)
  lumen_add_gtest(mp3frame_accuracy_test
    SOURCES ${TEST_DIR}/Mp3AccuracyTest.cpp ${TEST_DIR}/PcmCompare.cpp
    LIBS mp3frame platform
    LABELS mp3frame)
  if(TARGET mp3frame_accuracy_test)
    add_dependencies(mp3frame_accuracy_test mp3framedec)
  endif()
endif()

if(TARGET mp3frame AND TARGET testsupport_mp3)
  lumen_add_gtest(mp3frame_writer_roundtrip_test
    SOURCES ${TEST_DIR}/Mp3WriterRoundTripTest.cpp ${TEST_DIR}/PcmCompare.cpp
    LIBS mp3frame testsupport_mp3 platform
    LABELS mp3frame)
endif()

if(TARGET mp3frame)
  lumen_add_gtest(mp3frame_primitives_test
    SOURCES ${TEST_DIR}/Mp3PrimitivesTest.cpp
    LIBS mp3frame
    LABELS mp3frame)
endif()

if(TARGET mp3frame AND TARGET testsupport_mp3)
  lumen_add_gtest(mp3frame_simd_test
    SOURCES ${TEST_DIR}/Mp3SimdIdentityTest.cpp
    LIBS mp3frame testsupport_mp3
    LABELS mp3frame)
endif()
