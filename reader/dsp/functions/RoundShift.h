// Rounding shift of the function members' fixed-point results.
#pragma once

#include "reader/dsp/frame/DspFrame.h"

#include <cstdint>

namespace dsp::detail {

// (value + 2^(shift - 1)) >> shift over 64 bits, saturated into 16 bits; a shift of 0 or below
// (scale factors beyond the tables' reach) scales up with the bound compare instead.
inline std::int16_t roundShift16(std::int64_t value, int shift) noexcept
{
    if (shift <= 0)
        return scaleTo16s(value, shift);
    return saturate16(sar64(wrapAdd64(value, shl64(1, shift - 1)), shift));
}

} // namespace dsp::detail
