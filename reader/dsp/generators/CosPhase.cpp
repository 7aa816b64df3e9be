#include "reader/dsp/generators/CosPhase.h"

#include "reader/dsp/generators/GeneratorTables.h"

namespace dsp {

namespace {

// The high 32 bits of the signed 64-bit product.
std::int64_t high(std::int64_t x, std::int64_t y) noexcept
{
    return (x * y) >> 32;
}

} // namespace

std::int32_t dspCosPhase(std::uint32_t phase) noexcept
{
    // Fold into 0..2^30 (a quarter turn); the far half of the turn mirrors with a sign change.
    std::uint32_t a = phase <= 0x80000000u ? phase : 0u - phase;
    bool negate = false;
    if (a > 0x40000000u) {
        a = 0x80000000u - a;
        negate = true;
    }
    const std::uint32_t j = a >> 23;
    const std::int64_t f = a & 0x7fffffu;
    const std::int64_t c0 = tables::cosQuarterTable[j];
    const std::int64_t c1 = tables::cosQuarterTable[j + 1];
    const std::int64_t s0 = tables::cosQuarterTable[128 - j];
    // The remainder in radians x 2^32: f x (pi x 2^32) / 2^31.
    constexpr std::int64_t kPiTimes2To32 = (std::int64_t { 3 } << 32) | 0x243F6A88;
    const std::int64_t d = (f * kPiTimes2To32) >> 31;
    // c0 - s0 d - c0 d^2/2 + s0 d^3/6 + c0 d^4/24 in Horner form; the last term takes the mean of
    // the two table points.
    const std::int64_t h1 = high(c0 + c1, 0x05555555);
    const std::int64_t h2 = high(h1, d);
    const std::int64_t h3 = high(s0, 0x2AAAAAAA);
    const std::int64_t h4 = high(h2 + h3, d);
    const std::int64_t h5 = high(c0, 0x7FFFFFFF);
    const std::int64_t h6 = high(h4 - h5, d);
    const std::int64_t h7 = high(h6 - s0, d);
    const std::int64_t result = c0 + h7;
    return static_cast<std::int32_t>(negate ? -result : result);
}

} // namespace dsp
