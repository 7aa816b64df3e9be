// Double-precision references for the transform tests, written straight from the defining sums,
// and the error measures the tests share.
#pragma once

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace fftref {

using Complex = std::complex<double>;

// X[k] = scale x sum x[t] e^(sign 2 pi i t k / n).
std::vector<Complex> dft(const std::vector<Complex>& x, int sign, double scale);

// X[k] = sum x[t] cos(2 pi / N (t + 1/2 + N/4)(k + 1/2)), k < N/2.
std::vector<double> mdct(const std::vector<double>& x);
// y[t] = (2/N) sum X[k] cos(2 pi / N (t + 1/2 + N/4)(k + 1/2)), t < N = 2 x size of X.
std::vector<double> imdct(const std::vector<double>& coefficients);

// Uniform integers in [low, high] from a fixed seed.
std::vector<std::int32_t> randomValues(std::size_t count, std::int64_t low, std::int64_t high, unsigned seed);
std::vector<std::int16_t> random16(std::size_t count, unsigned seed);

// Largest magnitude of a reference, and the largest distance of a result from it.
double peak(const std::vector<double>& values);
double peak(const std::vector<Complex>& values);
double largestError(const std::vector<double>& reference, const std::vector<double>& result);
double largestError(const std::vector<Complex>& reference, const std::vector<Complex>& result);

// Interleaved pairs to complex values and back.
std::vector<Complex> toComplex(const std::vector<std::int32_t>& pairs);
std::vector<Complex> toComplex(const std::vector<std::int16_t>& pairs);

} // namespace fftref
