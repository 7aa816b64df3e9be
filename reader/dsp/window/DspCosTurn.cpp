#include "reader/dsp/window/DspWindowMath.h"
#include "reader/dsp/window/WindowTables.h"

namespace dsp {

namespace {

constexpr std::int64_t kQuarter = std::int64_t { 1 } << 29;
constexpr std::int64_t kPiQ32 = 13493037705; // round(pi 2^32)

// The high 32 bits of a Q32 factor times a value: the value scaled by the factor.
std::int64_t times(std::int64_t factorQ32, std::int64_t value) noexcept
{
    return (factorQ32 * value) >> 32;
}

} // namespace

std::int32_t dspCosTurn_32s(std::int32_t angle) noexcept
{
    // |angle| up to a full turn, folded into the first quadrant.
    std::int64_t reduced = angle < 0 ? -std::int64_t { angle } : std::int64_t { angle };
    bool negate = false;
    if (reduced > 3 * kQuarter) {
        reduced = 4 * kQuarter - reduced;
    } else if (reduced > 2 * kQuarter) {
        reduced -= 2 * kQuarter;
        negate = true;
    } else if (reduced > kQuarter) {
        reduced = 2 * kQuarter - reduced;
        negate = true;
    }
    // Table step i (2^21 units), then a Taylor series in the remaining angle delta (radians in
    // Q32: one unit is pi 2^-30 radians). At exactly a quarter turn i is 256 and the next entry is
    // the table's guard.
    const auto i = static_cast<int>(reduced >> 21);
    const std::int64_t fraction = reduced & ((1 << 21) - 1);
    const std::int64_t delta = (fraction * kPiQ32) >> 30;
    const std::int64_t c0 = tables::turnCosTable[i];
    const std::int64_t c1 = tables::turnCosTable[i + 1];
    const std::int64_t s0 = tables::turnCosTable[256 - i];
    std::int64_t value = times(delta, (c0 + c1) / 48);
    value = times(delta, s0 / 6 + value);
    value = times(delta, -c0 / 2 + value);
    value = times(delta, -s0 + value);
    value += c0;
    return static_cast<std::int32_t>(negate ? -value : value);
}

} // namespace dsp
