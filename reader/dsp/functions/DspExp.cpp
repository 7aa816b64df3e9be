#include "reader/dsp/functions/DspExp.h"

#include "reader/dsp/arith/ElementWise.h"
#include "reader/dsp/frame/DspSignificantBits.h"
#include "reader/dsp/functions/DspExpLogTables.h"

namespace dsp {

namespace {

using namespace dsp::tables;

// (value + 2^(shift - 1)) >> shift over 64 bits, 32767 when that is 32768 or more.
std::int16_t roundedPositive(std::int64_t value, int shift) noexcept
{
    if (shift <= 0)
        return scaleTo16s(value, shift);
    const std::int64_t result = sar64(wrapAdd64(value, shl64(1, shift - 1)), shift);
    return result >= 32768 ? INT16_MAX : static_cast<std::int16_t>(result);
}

// e^x x 2^-S for an integer x. e^x = (e/2)^x 2^x, so a table of (e/2)^x scaled by 2^21 (or 2^27
// when scaling up) and one shift give every result.
std::int16_t expInteger(std::int16_t x, int scale) noexcept
{
    if (scale == 0) {
        if (x >= 11)
            return INT16_MAX;
        if (x < 0)
            return 0;
        return static_cast<std::int16_t>((expIntDownTable[x] + (1 << (20 - x))) >> (21 - x));
    }
    if (scale > 0) {
        if (x < 0)
            return 0;
        // From x = S + 21 on the value exceeds 2^20 (e/2)^x, and beyond the table e^64 / 2^63:
        // both far past 32767.
        if (x > 63 || x >= scale + 21)
            return INT16_MAX;
        const std::int64_t entry
            = x <= 21 ? std::int64_t { expIntDownTable[x] } : expIntDownExtraTable[x - 22];
        return roundedPositive(entry, scale + 21 - x);
    }
    if (x > 9)
        return INT16_MAX;
    if (x < -16)
        return 0;
    const std::int64_t entry = x >= -11 ? std::int64_t { expIntUpTable[x + 11] } : expIntUpExtraTable[x + 16];
    return roundedPositive(entry, scale + 27 - x);
}

// e^(x / 32768) x 2^-S for a Q15 x.
std::int16_t expQ15(std::int16_t x, int scale) noexcept
{
    if (scale == 0) {
        // 32768 times ln 0.5, ln 1.5 and ln 2.5.
        if (x < -22713)
            return 0;
        if (x < 13287)
            return 1;
        return x <= 30025 ? 2 : 3;
    }
    if (scale == 1)
        return x < 0 ? 0 : 1;
    if (scale == 2)
        // e^(x / 32768) / 4 reaches 1/2 at x = 32768 ln 2 = 22713.05.
        return x > 22713 ? 1 : 0;
    if (scale > 2)
        return 0;
    const int bits = dspSignificantBits_32s(x);
    if (bits <= 5)
        return roundedPositive(expQ15FineTable[x + 32], scale + 30);
    const int high = x >> 5;
    const int fine = x - 32 * high;
    if (bits <= 10)
        return roundedPositive(
            std::int64_t { expQ15MidTable[high + 32] } * expQ15FineTable[fine + 32], scale + 60);
    const int coarse = x >> 10;
    const int middle = high - 32 * coarse;
    // e^(32 middle + fine) in Q28, then times e^(1024 coarse) in Q29.
    const std::int64_t product = std::int64_t { expQ15MidTable[middle + 32] } * expQ15FineTable[fine + 32];
    const std::int64_t t = sar64(product + (std::int64_t { 1 } << 31), 32);
    return roundedPositive(t * expQ15CoarseTable[coarse + 32], scale + 57);
}

} // namespace

int dspExp_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspExp_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspExp_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapElements(
        source, destination, length, [scale](std::int16_t x) { return expInteger(x, scale); });
}

int dspExp_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspExp_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspExp_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspExp_16s_Scaled(source, destination, length, 0);
}

int dspExpQ15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspExpQ15_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspExpQ15_16s_Scaled(
    const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapElements(
        source, destination, length, [scale](std::int16_t x) { return expQ15(x, scale); });
}

int dspExpQ15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspExpQ15_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspExpQ15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspExpQ15_16s_Scaled(source, destination, length, 0);
}

} // namespace dsp
