# The fixed-length cosine transforms against a double-precision reference, which is itself checked
# against the double-precision transforms of libfftw3 (Debian libfftw3-dev).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FFTW3 QUIET IMPORTED_TARGET fftw3)
endif()
if(TARGET PkgConfig::FFTW3)
  lumen_add_gtest(reader_dsp_dct_test
    SOURCES ${TEST_DIR}/DctTest.cpp
    LIBS reader_dsp PkgConfig::FFTW3
    LABELS dsp)
else()
  message(STATUS "reader_dsp_dct_test: skipped, needs libfftw3-dev")
endif()
