# The image writers (raw, PNM, BMP, JPEG, compressed) and tools/kipconvert, against Qt's image
# readers, libjpeg's own output and gzip.
find_package(JPEG REQUIRED)
lumen_add_gtest(codecs_write_test
  SOURCES ${TEST_DIR}/WriteTestSupport.h ${TEST_DIR}/KipFormatWriteTest.cpp ${TEST_DIR}/KipFileWriteTest.cpp
          ${TEST_DIR}/KipConvertToolTest.cpp
  LIBS reader_codecs writers_ccf testsupport_files JPEG::JPEG Qt6::Gui
  LABELS codecs)
if(TARGET codecs_write_test)
  add_dependencies(codecs_write_test kipconvert)
  target_compile_definitions(codecs_write_test PRIVATE LUMEN_KIPCONVERT="$<TARGET_FILE:kipconvert>")
endif()
