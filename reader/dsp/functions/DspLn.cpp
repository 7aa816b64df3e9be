/*
 * Takes natural logarithms of 16-bit arrays using integer arithmetic only. Every public member
 * ends in one of the two _Scaled forms, which pair the domain test with lnInteger or lnQ15. Those
 * choose by scale: at 0 and above, whole-number results come from counting thresholds, while
 * negative scales need fraction bits and read logarithm tables.
 */
#include "reader/dsp/functions/DspLn.h"

#include "reader/dsp/functions/DspExpLogTables.h"
#include "reader/dsp/functions/FunctionLoop.h"
#include "reader/dsp/functions/LogShared.h"

namespace dsp {

namespace {

using namespace dsp::tables;

// ln 2 in Q27.
constexpr std::int64_t kLnTwo = 93032640;
constexpr detail::LogTables kLnTables { lnMantissaTable, lnSlopeTable, kLnTwo };

// The kernels index tables with x, so a negative value reaching them would read in front of the
// table.
bool positive(std::int16_t x) noexcept
{
    return x > 0;
}

// ln x x 2^-S for an integer x >= 1: small results by counting thresholds, large ones from the
// tables.
std::int16_t lnInteger(std::int16_t x, int scale) noexcept
{
    // For x = 5 the thresholds 1 and 4 are passed but 12 is not, giving 2, the rounded value of
    // 1.609.
    if (scale == 0)
        return static_cast<std::int16_t>(detail::countAbove(x, lnRoundThresholds, 16));
    if (scale > 0) {
        // ln 32767 is about 10.4, and a 32nd of that is below one half.
        if (scale >= 5)
            return 0;
        // The floor is enough, since the added half is a whole number: x = 20 at scale 1 gives (2
        // + 1) >> 1 = 1, as does 2.996 / 2 rounded.
        const int floorLn = detail::countAbove(x, lnFloorThresholds, 16);
        return static_cast<std::int16_t>((floorLn + (1 << (scale - 1))) >> scale);
    }
    if (x == 1)
        return 0;
    // These entries carry 28 fraction bits, so scale -4 shifts by 24 and leaves 16 ln x; the
    // larger inputs below carry 27.
    if (x < 128)
        return detail::roundShift16(lnSmallTable[x], scale + 28);
    return detail::roundShift16(detail::logOfLarge(x, 0, kLnTables), scale + 27);
}

// ln(x / 32768) x 2^-S for a Q15 x >= 1 (0 or negative).
std::int16_t lnQ15(std::int16_t x, int scale) noexcept
{
    // Subtracting 15 makes the count negative: x = 16384 passes 14 thresholds and gives -1, the
    // rounded value of -0.693.
    if (scale == 0)
        return static_cast<std::int16_t>(detail::countAbove(x, lnQ15RoundThresholds, 16) - 15);
    if (scale > 0) {
        if (scale >= 5)
            return 0;
        const int floorLn = detail::countAbove(x, lnQ15FloorThresholds, 16) - 15;
        return static_cast<std::int16_t>((floorLn + (1 << (scale - 1))) >> scale);
    }
    if (x < 128)
        return detail::roundShift16(lnQ15SmallTable[x], scale + 25);
    // ln(x / 32768) = ln x - 15 ln 2, hence the 15 where lnInteger passes 0.
    return detail::roundShift16(detail::logOfLarge(x, 15, kLnTables), scale + 27);
}

} // namespace

int dspLn_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspLn_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspLn_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, positive, [scale](std::int16_t x) { return lnInteger(x, scale); });
}

int dspLn_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspLn_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspLn_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspLn_16s_Scaled(source, destination, length, 0);
}

int dspLnQ15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspLnQ15_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspLnQ15_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, positive, [scale](std::int16_t x) { return lnQ15(x, scale); });
}

int dspLnQ15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspLnQ15_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

// At scale 0 the results are whole numbers from -10 (x = 1) to 0.
int dspLnQ15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspLnQ15_16s_Scaled(source, destination, length, 0);
}

} // namespace dsp
