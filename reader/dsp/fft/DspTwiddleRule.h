// The one rule that fills split-radix twiddles from a quarter-period cosine table: the setup
// records and the generated fixed tables both use it, so every transform of a given size sees
// the same factors.
#pragma once

#include <cstdint>

namespace dsp {

// Fills the n/8 - 1 entries of each array for an n-point transform from quarterCos, a table whose
// entry i is 16384 cos(2 pi i / P) over a quarter period (i < P/4), read with stride = P / n.
// Sines come from the cosine of the complementary angle; the triple angles past the quarter
// period are folded back: cos(6 pi k / n) = -cos(pi - 6 pi k / n), sin(6 pi k / n) =
// cos(6 pi k / n - pi / 2).
inline void fillSplitRadixTwiddles(const std::int16_t* quarterCos, int stride, int n, std::int16_t* cos1,
    std::int16_t* sin1, std::int16_t* cos3, std::int16_t* sin3) noexcept
{
    const int count = n / 8 - 1;
    for (int k = 1; k <= count; ++k) {
        cos1[k - 1] = quarterCos[stride * k];
        sin1[k - 1] = quarterCos[stride * (n / 4 - k)];
        if (k <= n / 12) {
            cos3[k - 1] = quarterCos[3 * stride * k];
            sin3[k - 1] = quarterCos[stride * (n / 4 - 3 * k)];
        } else {
            cos3[k - 1] = static_cast<std::int16_t>(-quarterCos[stride * (n / 2 - 3 * k)]);
            sin3[k - 1] = quarterCos[stride * (3 * k - n / 4)];
        }
    }
}

} // namespace dsp
