// The double references of the transform tests held to an independent library's double
// transforms on the same inputs: complex DFT both ways, the real half spectrum, and the MDCT both
// ways through the half-length type-IV cosine transform after the fold.
#include "FftReference.h"

#include <fftw3.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using fftref::Complex;

std::vector<Complex> oracleDft(const std::vector<Complex>& x, int sign)
{
    const int n = static_cast<int>(x.size());
    std::vector<fftw_complex> in(x.size()), out(x.size());
    fftw_plan plan
        = fftw_plan_dft_1d(n, in.data(), out.data(), sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < x.size(); ++i) {
        in[i][0] = x[i].real();
        in[i][1] = x[i].imag();
    }
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<Complex> result(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        result[i] = Complex(out[i][0], out[i][1]);
    return result;
}

// Y[k] = sum u[m] cos(pi / M (m + 1/2)(k + 1/2)); the library's transform gives twice that.
std::vector<double> oracleDctIv(std::vector<double> u)
{
    std::vector<double> out(u.size());
    fftw_plan plan
        = fftw_plan_r2r_1d(static_cast<int>(u.size()), u.data(), out.data(), FFTW_REDFT11, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    for (double& v : out)
        v /= 2;
    return out;
}

// The MDCT's cosine at t is the type-IV cosine at m = t + M/2 (M = N/2), extended past M by
// cos at 2M - 1 - m with a sign change and past 2M by cos at m - 2M with a sign change.
std::vector<double> oracleMdct(const std::vector<double>& x)
{
    const std::size_t m = x.size() / 2;
    std::vector<double> folded(m, 0.0);
    for (std::size_t t = 0; t < x.size(); ++t) {
        const std::size_t j = t + m / 2;
        if (j < m)
            folded[j] += x[t];
        else if (j < 2 * m)
            folded[2 * m - 1 - j] -= x[t];
        else
            folded[j - 2 * m] -= x[t];
    }
    return oracleDctIv(folded);
}

std::vector<double> oracleImdct(const std::vector<double>& coefficients)
{
    const std::size_t m = coefficients.size();
    const std::vector<double> v = oracleDctIv(coefficients);
    std::vector<double> y(2 * m);
    for (std::size_t t = 0; t < y.size(); ++t) {
        const std::size_t j = t + m / 2;
        const double value = j < m ? v[j] : j < 2 * m ? -v[2 * m - 1 - j] : -v[j - 2 * m];
        y[t] = value / static_cast<double>(m);
    }
    return y;
}

TEST(ReferenceOracleTest, ComplexAndRealDftAgree)
{
    for (int order : { 1, 3, 5, 8, 10, 12 }) {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t { 1 } << order;
        const std::vector<std::int32_t> values = fftref::randomValues(2 * n, INT32_MIN, INT32_MAX, 1600U);
        const std::vector<Complex> x = fftref::toComplex(values);
        for (int sign : { -1, 1 }) {
            const std::vector<Complex> expected = oracleDft(x, sign);
            EXPECT_LE(
                fftref::largestError(expected, fftref::dft(x, sign, 1.0)), 1e-9 * fftref::peak(expected));
        }
        // A real input is a complex one with zero imaginary parts.
        std::vector<Complex> real(n);
        for (std::size_t i = 0; i < n; ++i)
            real[i] = Complex(values[i], 0);
        const std::vector<Complex> expected = oracleDft(real, -1);
        EXPECT_LE(fftref::largestError(expected, fftref::dft(real, -1, 1.0)), 1e-9 * fftref::peak(expected));
    }
}

TEST(ReferenceOracleTest, MdctBothWaysAgree)
{
    for (int order : { 4, 8, 11, 12 }) {
        SCOPED_TRACE(order);
        const std::size_t big = std::size_t { 1 } << order;
        const std::vector<std::int32_t> values = fftref::randomValues(big, -32768, 32767, 1700U);
        const std::vector<double> x(values.begin(), values.end());
        const std::vector<double> expected = oracleMdct(x);
        const std::vector<double> coefficients = fftref::mdct(x);
        EXPECT_LE(fftref::largestError(expected, coefficients), 1e-9 * fftref::peak(expected));
        const std::vector<double> expectedSamples = oracleImdct(coefficients);
        EXPECT_LE(fftref::largestError(expectedSamples, fftref::imdct(coefficients)),
            1e-9 * fftref::peak(expectedSamples));
    }
}

} // namespace
