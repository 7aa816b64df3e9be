#include "reader/dsp/frame/DspSignificantBits.h"

namespace dsp {

int dspSignificantBits_32s(std::int32_t value) noexcept
{
    // The complement of a negative value is 0 or more, so the search runs on unsigned bits.
    std::uint32_t bits = value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    int count = 0;
    constexpr int kSteps[] = { 16, 8, 4, 2 };
    for (const int step : kSteps) {
        if (bits >= (1U << step)) {
            bits >>= step;
            count += step;
        }
    }
    if (bits >= 2U) {
        bits >>= 1;
        ++count;
    }
    return count + static_cast<int>(bits);
}

} // namespace dsp
