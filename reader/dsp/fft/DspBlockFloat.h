// Block-floating normalisation shared by the FFT members that take 32-bit input: the block's
// magnitudes set one shift for every value before the 32-bit passes, and the store undoes it with
// rounding and saturation.
#pragma once

#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/frame/DspFrame.h"

#include <cstdint>

namespace dsp {

inline std::uint32_t magnitude32(std::int32_t value) noexcept
{
    // -2147483648 has the magnitude 2^31, which an unsigned value holds.
    return value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// What a block needs for its normalisation: the bitwise OR of the magnitudes (its top bit is the
// top bit of the largest) and the sum of the magnitudes of real and imaginary parts, which bounds
// every value the passes can form from the block.
struct DspBlockMagnitudes {
    std::uint32_t bits = 0;
    std::uint64_t sum = 0;
};

inline DspBlockMagnitudes dspBlockMagnitudes_32s(const std::int32_t* values, int count) noexcept
{
    DspBlockMagnitudes block;
    dspFftMagnitudes_32s(values, count, &block.bits, &block.sum);
    return block;
}

// The right shift for the 32-bit passes of a nonzero block: it starts at log2 of the point count
// and drops by one for every doubling the largest magnitude takes to reach bit 30, which leaves
// one bit of headroom per pass. A magnitude of 2^31 (from -2147483648) stands above bit 30 and
// stops the doubling at once. That headroom holds for typical blocks but not for every block:
// where real and imaginary parts add up in phase, a sum can reach sqrt(2) or 4/pi times the
// largest part times the point count and would wrap. So the shift then grows until the bound
// (spread x the magnitude sum, shifted) stays below 2^31 with a margin for the rounding of the
// passes; results beyond 32 bits saturate at the store. spread is 1 for complex blocks and 4
// for a half spectrum, whose merge can double each bin twice over.
inline int dspBlockShift(const DspBlockMagnitudes& block, int log2Points, int spread) noexcept
{
    // The doublings that take the top bit (31 - leading zeros) up to bit 30; bits is nonzero.
    const int leadingZeros = __builtin_clz(block.bits);
    int shift = log2Points - (leadingZeros > 1 ? leadingZeros - 1 : 0);
    constexpr std::uint64_t kPassLimit = (std::uint64_t { 1 } << 31) - (std::uint64_t { 1 } << 24);
    const std::uint64_t bound = block.sum * static_cast<std::uint64_t>(spread);
    while ((shift >= 0 ? bound >> shift : bound << -shift) >= kPassLimit)
        ++shift;
    return shift;
}

// A value scaled for the passes: x 2^-shift rounded half up when shift > 0, else shifted left;
// within the normalised range the result fits 32 bits. Rounding, not truncation: a truncating
// load moves every value half a step down on average, and an inverse gathers those steps into
// its first sample (for a full-scale block of 4096 points, over a hundred units).
inline std::int32_t dspShiftForPasses(std::int64_t value, int shift) noexcept
{
    if (shift > 0)
        return static_cast<std::int32_t>((value + (std::int64_t { 1 } << (shift - 1))) >> shift);
    return static_cast<std::int32_t>(value * (std::int64_t { 1 } << -shift));
}

// A value leaving the passes: x 2^-shift, rounded half up when shift > 0, saturated into 32 bits.
inline std::int32_t dspStoreShift(std::int64_t value, int shift) noexcept
{
    if (shift > 0)
        return saturate32((value + (std::int64_t { 1 } << (shift - 1))) >> shift);
    return saturate32(value * (std::int64_t { 1 } << -shift));
}

} // namespace dsp
