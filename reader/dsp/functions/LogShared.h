// Steps shared by the natural and common logarithms.
#pragma once

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/frame/DspSignificantBits.h"
#include "reader/dsp/functions/RoundShift.h"

#include <cstdint>

namespace dsp::detail {

struct LogTables {
    const std::int32_t* mantissa; // log((128 + i) / 256)
    const std::int32_t* slope; // the first-order term's factor, 1 / (128 + i)^2
    std::int64_t logOfTwo;
};

// The logarithm of x >= 128 times 2^-powerOffset, unrounded, in the tables' fixed point: x is
// mant 2^(b-8) + d with an 8-bit mantissa, and log x = (b - powerOffset) log 2 + log(mant / 256)
// + e - e^2 / 2 (times the base's factor) for e = d / (mant 2^(b-8)).
inline std::int64_t logOfLarge(std::int32_t x, int powerOffset, const LogTables& tables) noexcept
{
    const int bits = dspSignificantBits_32s(x);
    const std::int32_t mantissa = x >> (bits - 8);
    const std::int64_t rest = x - (mantissa << (bits - 8));
    const int i = mantissa - 128;
    const std::int64_t slope = tables.slope[i];
    return sar64(rest * mantissa * slope, bits + 8) - sar64(rest * rest * slope, 2 * bits + 1)
        + tables.mantissa[i] + (bits - powerOffset) * tables.logOfTwo;
}

} // namespace dsp::detail
