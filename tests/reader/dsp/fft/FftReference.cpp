/*
 * Evaluates the DFT, the MDCT and its inverse term by term in double precision, at a cost that
 * grows with the square of the length, to give fast fixed-point transforms something to be held
 * against. Angles are reduced as integers and looked up in tables built afresh for each call.
 * Seeded integers supply the input, toComplex brings interleaved values into the references' type,
 * and peak gives the scale against which largestError is judged.
 */
#include "FftReference.h"

#include <algorithm>
#include <cmath>

namespace fftref {

namespace {

const double kPi = std::acos(-1.0);

// cos(2 pi / N (t + 1/2 + N/4)(k + 1/2)) = cos(2 pi (2t + 1 + N/2)(2k + 1) / 4N): an integer
// multiple of 2 pi / 4N, looked up exactly.
struct MdctCosines {
    // Members initialise in declaration order, so period must stay declared before table, which is
    // sized from it.
    explicit MdctCosines(std::size_t big)
        : period(4 * big)
        , offset(big / 2 + 1)
        , table(period)
    {
        for (std::size_t i = 0; i < period; ++i)
            table[i] = std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(period));
    }
    // For N = 8 the period is 32 and the offset 5: t = 0, k = 0 reads entry 5, and t = 7, k = 3
    // gives 19 x 7 = 133, which wraps to entry 5 too.
    double at(std::size_t t, std::size_t k) const { return table[((2 * t + offset) * (2 * k + 1)) % period]; }
    std::size_t period;
    std::size_t offset;
    std::vector<double> table;
};

} // namespace

std::vector<Complex> dft(const std::vector<Complex>& x, int sign, double scale)
{
    const std::size_t n = x.size();
    // t k is reduced modulo n before the look-up, so the angle stays exact for large n.
    std::vector<Complex> roots(n);
    for (std::size_t j = 0; j < n; ++j)
        roots[j] = std::polar(1.0, sign * 2 * kPi * static_cast<double>(j) / static_cast<double>(n));
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Stepping j by k keeps it equal to t k mod n: for n = 8, k = 3 it runs 0, 3, 6, 1, 4.
        Complex sum = 0;
        for (std::size_t t = 0, j = 0; t < n; ++t, j = (j + k) % n)
            sum += x[t] * roots[j];
        out[k] = scale * sum;
    }
    return out;
}

std::vector<double> mdct(const std::vector<double>& x)
{
    const std::size_t big = x.size();
    const MdctCosines cosines(big);
    std::vector<double> out(big / 2);
    for (std::size_t k = 0; k < out.size(); ++k) {
        double sum = 0;
        for (std::size_t t = 0; t < big; ++t)
            sum += x[t] * cosines.at(t, k);
        out[k] = sum;
    }
    return out;
}

std::vector<double> imdct(const std::vector<double>& coefficients)
{
    // N coefficients give 2N samples, so feeding mdct output back returns the block with its time
    // aliasing, not the block itself.
    const std::size_t big = 2 * coefficients.size();
    const MdctCosines cosines(big);
    std::vector<double> out(big);
    for (std::size_t t = 0; t < big; ++t) {
        double sum = 0;
        for (std::size_t k = 0; k < coefficients.size(); ++k)
            sum += coefficients[k] * cosines.at(t, k);
        out[t] = 2.0 / static_cast<double>(big) * sum;
    }
    return out;
}

std::vector<std::int32_t> randomValues(std::size_t count, std::int64_t low, std::int64_t high, unsigned seed)
{
    std::mt19937 generator(seed);
    // Drawn in 64 bits; low must not exceed high, and both must fit 32 bits for the cast below to
    // keep the value.
    std::uniform_int_distribution<std::int64_t> pick(low, high);
    std::vector<std::int32_t> values(count);
    for (auto& v : values)
        v = static_cast<std::int32_t>(pick(generator));
    return values;
}

std::vector<std::int16_t> random16(std::size_t count, unsigned seed)
{
    const std::vector<std::int32_t> wide = randomValues(count, -32768, 32767, seed);
    return std::vector<std::int16_t>(wide.begin(), wide.end());
}

double peak(const std::vector<double>& values)
{
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    return largest;
}

double peak(const std::vector<Complex>& values)
{
    // Parts are measured separately, not as a modulus: 3 + 4i counts as 4, not 5.
    double largest = 0;
    for (const Complex& v : values)
        largest = std::max({ largest, std::abs(v.real()), std::abs(v.imag()) });
    return largest;
}

double largestError(const std::vector<double>& reference, const std::vector<double>& result)
{
    // Runs over the reference's length, so result must be at least as long.
    double largest = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        largest = std::max(largest, std::abs(reference[i] - result[i]));
    return largest;
}

double largestError(const std::vector<Complex>& reference, const std::vector<Complex>& result)
{
    double largest = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const Complex d = reference[i] - result[i];
        largest = std::max({ largest, std::abs(d.real()), std::abs(d.imag()) });
    }
    return largest;
}

std::vector<Complex> toComplex(const std::vector<std::int32_t>& pairs)
{
    std::vector<Complex> out(pairs.size() / 2);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = Complex(pairs[2 * k], pairs[2 * k + 1]);
    return out;
}

std::vector<Complex> toComplex(const std::vector<std::int16_t>& pairs)
{
    // An odd trailing value is dropped; 130 words give 65 bins.
    std::vector<Complex> out(pairs.size() / 2);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = Complex(pairs[2 * k], pairs[2 * k + 1]);
    return out;
}

} // namespace fftref
