#include "reader/dsp/window/DspWindowMath.h"
#include "reader/dsp/window/WindowTables.h"

namespace dsp {

namespace {

constexpr std::int32_t kThreeAndThreeQuarters = 0x780000; // 3.75 in Q21
constexpr std::int64_t kLog2E = 1549082005; // log2(e) in Q30
constexpr std::int64_t kRootHalf = 1518500250; // sqrt(1/2) in Q31
constexpr std::int32_t kOne = 1 << 21; // 1.0 in Q21

std::int16_t narrowExponent(int exponent) noexcept
{
    return static_cast<std::int16_t>(exponent);
}

// Linear interpolation between table entries i and i + 1 at the fraction rest / 2^bits.
std::int64_t interpolate(const std::int32_t* table, int i, std::int64_t rest, int bits) noexcept
{
    const std::int64_t low = table[i];
    return low + (((table[i + 1] - low) * rest) >> bits);
}

} // namespace

std::int32_t dspExpOverSqrt_32s(std::int16_t* exponent, std::int32_t x) noexcept
{
    *exponent = 0;
    // Every Q21 value from 1 up (below 1024) has its e^x within the 16-bit exponent (e^1024 is
    // about 2^1477), so the whole range is computed; I0 of a long Kaiser window's middle needs it.
    if (x < kOne)
        return 0;
    // e^x = 2^(x log2 e): an integer power of two and 2^fraction from the table (Q30, halved).
    const std::int64_t power = std::int64_t { x } * kLog2E; // Q51
    const auto whole = static_cast<int>(power >> 51);
    const std::int64_t fraction = power & ((std::int64_t { 1 } << 51) - 1);
    const std::int64_t exp2 = interpolate(
        tables::exp2Table, static_cast<int>(fraction >> 43), (fraction >> 13) & ((1 << 30) - 1), 30);
    // 1 / sqrt(x): x = u 2^(9 - z) with u in [1, 2) after normalising, and 1 / sqrt(2u) from the
    // table, so 1 / sqrt(x) = table x 2^((z - 8) / 2); an odd z takes one more sqrt(1/2).
    std::int32_t normalised = x;
    const int z = dspNormalize_32s(&normalised);
    const std::int64_t offset = normalised - (std::int64_t { 1 } << 30);
    std::int64_t root
        = interpolate(tables::rsqrtTable, static_cast<int>(offset >> 22), offset & ((1 << 22) - 1), 22);
    int half = (z - 8) / 2;
    if (z % 2 != 0) {
        root = (root * kRootHalf) >> 31;
        half = (z - 7) / 2;
    }
    // exp2 / 2^30 is 2^fraction / 2 and root / 2^31 the scaled root: their product in Q31.
    auto mantissa = static_cast<std::int32_t>((exp2 * root) >> 30);
    const int shift = dspNormalize_32s(&mantissa);
    *exponent = narrowExponent(whole + 1 + half - shift);
    return mantissa;
}

std::int32_t dspBesselI0_32s(std::int16_t* exponent, std::int32_t x) noexcept
{
    const std::int32_t y = x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x);
    const std::int32_t* small = tables::besselI0SmallCoefficients;
    const std::int32_t* large = tables::besselI0LargeCoefficients;
    if (y < kThreeAndThreeQuarters) {
        // I0 / 16 as a polynomial in (y / 3.75)^2.
        const std::int64_t u = dspDivFraction_32s(static_cast<std::uint32_t>(y), kThreeAndThreeQuarters);
        const std::int64_t u2 = (u * u) >> 31;
        std::int64_t sum = 0;
        for (int i = 6; i >= 1; --i)
            sum = ((sum + small[i]) * u2) >> 31;
        *exponent = 4;
        return static_cast<std::int32_t>(sum + small[0]);
    }
    // sqrt(y) e^-y I0 as a polynomial in 3.75 / y, times e^y / sqrt(y).
    const std::int64_t u = dspDivFraction_32s(kThreeAndThreeQuarters, static_cast<std::uint32_t>(y));
    std::int64_t sum = large[8];
    for (int i = 7; i >= 0; --i)
        sum = ((sum * u) >> 31) + large[i];
    std::int16_t growth = 0;
    const std::int64_t scale = dspExpOverSqrt_32s(&growth, y);
    auto mantissa = static_cast<std::int32_t>((sum * scale) >> 31);
    const int shift = dspNormalize_32s(&mantissa);
    *exponent = narrowExponent(growth - shift);
    return mantissa;
}

} // namespace dsp
