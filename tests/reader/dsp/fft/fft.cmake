# The MDCT, the split-radix kernel and the fixed-length and any-length FFTs against double
# references written from the defining sums; one test holds those references to FFTW's double
# transforms (Debian libfftw3-dev). Bad orders and setup records are refused. The generated tables
# are checked with the others (reader_dsp_tables_current).
lumen_add_gtest(reader_dsp_fft_test
  SOURCES ${TEST_DIR}/FftReference.cpp ${TEST_DIR}/KernelMdctTest.cpp ${TEST_DIR}/FixedFftTest.cpp
  ${TEST_DIR}/AnyLengthFftTest.cpp ${TEST_DIR}/OutputHashTest.cpp ${TEST_DIR}/RealStepsRoundingTest.cpp
  ${TEST_DIR}/BadArgumentTest.cpp
  LIBS reader_dsp
  LABELS dsp)

find_library(FFTW3_LIBRARY fftw3)
find_path(FFTW3_INCLUDE_DIR fftw3.h)
if(FFTW3_LIBRARY AND FFTW3_INCLUDE_DIR)
  lumen_add_gtest(reader_dsp_fft_reference_test
    SOURCES ${TEST_DIR}/FftReference.cpp ${TEST_DIR}/ReferenceOracleTest.cpp
    LIBS ${FFTW3_LIBRARY}
    LABELS dsp)
  if(TARGET reader_dsp_fft_reference_test)
    target_include_directories(reader_dsp_fft_reference_test PRIVATE ${FFTW3_INCLUDE_DIR})
  endif()
else()
  message(STATUS "reader_dsp_fft_reference_test: skipped, needs libfftw3-dev")
endif()

