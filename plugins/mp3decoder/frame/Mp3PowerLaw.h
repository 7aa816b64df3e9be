// The requantisation power law for one magnitude, shared by the decoder and the generator of its
// small-magnitude table, so that a table entry and the computation agree to the last bit.
#pragma once

#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstdint>

namespace mp3 {

// |q|^(4/3) 2^(quarterExponent / 4) in Q24 for 0 <= magnitude <= 8206, saturated at
// kMP3SampleLimit.
inline int32_t requantiseMagnitude(const DerivedTables& t, int magnitude, int quarterExponent)
{
    // q = 4a + r with 0 <= r < 4; the product mantissa x 2^(r/4) is a 64-bit value scaled 2^62.
    const int a = quarterExponent >= 0 ? quarterExponent / 4 : -((3 - quarterExponent) / 4);
    const int r = quarterExponent - 4 * a;
    const uint64_t product = uint64_t(t.pow43Mantissa[magnitude]) * t.pow2Quarter[r];
    // value = product x 2^(e - 31 - 31 + a + 24)
    const int shift = 38 - t.pow43Exponent[magnitude] - a;
    if (shift <= 0)
        return magnitude ? kMP3SampleLimit : 0;
    if (shift > 63)
        return 0;
    const int64_t value = static_cast<int64_t>(((product >> (shift - 1)) + 1) >> 1);
    return static_cast<int32_t>(std::min<int64_t>(value, kMP3SampleLimit));
}

} // namespace mp3
