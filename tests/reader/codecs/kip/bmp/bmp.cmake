# BMP files of the image library: hand-built files and run-length streams, and files exchanged with
# Qt's image reader and writer and with ImageMagick as independent oracles.
lumen_add_gtest(codecs_bmp_test
  SOURCES ${TEST_DIR}/BitmapFileTest.cpp ${TEST_DIR}/DibRleTest.cpp ${TEST_DIR}/BitmapOracleTest.cpp
          ${TEST_DIR}/BitmapTestFiles.h
  LIBS reader_codecs Qt6::Gui
  LABELS codecs)
