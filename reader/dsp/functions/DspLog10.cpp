/*
 * Computes rounded common logarithms of 16-bit integers or Q15 fractions, times 2^-S. The public
 * members all end in one of the two _Scaled members, where mapWithDomain screens out x <= 0 before
 * a per-element rule runs. The rules count thresholds for scales of 0 and above, and turn to
 * fixed-point tables for negative scales, which keep fraction bits of the logarithm.
 */
#include "reader/dsp/functions/DspLog10.h"

#include "reader/dsp/functions/DspExpLogTables.h"
#include "reader/dsp/functions/FunctionLoop.h"
#include "reader/dsp/functions/LogShared.h"

namespace dsp {

namespace {

using namespace dsp::tables;

// log10 2 in Q28.
constexpr std::int64_t kLog10Two = 80807124;
constexpr detail::LogTables kLog10Tables { log10MantissaTable, log10SlopeTable, kLog10Two };

bool positive(std::int16_t x) noexcept
{
    return x > 0;
}

// log10 x x 2^-S for an integer x >= 1.
std::int16_t log10Integer(std::int16_t x, int scale) noexcept
{
    if (scale == 0)
        return static_cast<std::int16_t>(detail::countAbove(x, log10RoundThresholds, 8));
    if (scale > 0) {
        // log10 32767 is about 4.5, and 4.5 / 16 is below one half, so from scale 4 on the result
        // rounds to 0.
        if (scale >= 4)
            return 0;
        // floor(log10 x) counts the powers of ten that x reaches, itself included: at 1000 the
        // exact value 3 / 2 must round up to 2.
        const int floorLog = detail::countAbove(x, log10FloorThresholds, 8, true);
        return static_cast<std::int16_t>((floorLog + (1 << (scale - 1))) >> scale);
    }
    if (x == 1)
        return 0;
    // logOfLarge needs x >= 128 to form its 8-bit mantissa. A negative scale shortens the shift: x
    // = 100 at scale -3 gives 2 x 8 = 16.
    if (x < 128)
        return detail::roundShift16(log10SmallTable[x], scale + 28);
    return detail::roundShift16(detail::logOfLarge(x, 0, kLog10Tables), scale + 28);
}

// log10(x / 32768) x 2^-S for a Q15 x >= 1 (0 or negative).
std::int16_t log10Q15(std::int16_t x, int scale) noexcept
{
    if (scale == 0)
        return static_cast<std::int16_t>(detail::countAbove(x, log10Q15RoundThresholds, 8) - 7);
    if (scale > 0) {
        if (scale >= 4)
            return 0;
        // The powers of ten 32768 / 10^k are not integers here, so equality needs no care. At
        // scale 1, x = 3276 gives (-2 + 1) >> 1 = -1, and 3277 gives 0.
        const int floorLog = detail::countAbove(x, log10Q15FloorThresholds, 8) - 7;
        return static_cast<std::int16_t>((floorLog + (1 << (scale - 1))) >> scale);
    }
    if (x < 128)
        return detail::roundShift16(log10Q15SmallTable[x], scale + 25);
    // The offset 15 subtracts 15 log10 2, dividing by 32768. This result has 28 fraction bits, the
    // small table 25, hence the different shifts.
    return detail::roundShift16(detail::logOfLarge(x, 15, kLog10Tables), scale + 28);
}

} // namespace

int dspLog10_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspLog10_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspLog10_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, positive, [scale](std::int16_t x) { return log10Integer(x, scale); });
}

int dspLog10_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspLog10_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspLog10_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspLog10_16s_Scaled(source, destination, length, 0);
}

int dspLog10Q15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspLog10Q15_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspLog10Q15_16s_Scaled(
    const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, positive, [scale](std::int16_t x) { return log10Q15(x, scale); });
}

int dspLog10Q15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspLog10Q15_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspLog10Q15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspLog10Q15_16s_Scaled(source, destination, length, 0);
}

} // namespace dsp
