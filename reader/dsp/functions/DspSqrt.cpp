#include "reader/dsp/functions/DspSqrt.h"

#include "reader/dsp/frame/DspSignificantBits.h"
#include "reader/dsp/functions/DspSqrtTables.h"
#include "reader/dsp/functions/FunctionLoop.h"
#include "reader/dsp/functions/RoundShift.h"

namespace dsp {

namespace {

using namespace dsp::tables;

bool notNegative(std::int16_t x) noexcept
{
    return x >= 0;
}

// Binary search for the largest r with table[r] below x (or at most x when `orEqual`).
int searchRoot(std::int16_t x, const std::int32_t* table, bool orEqual) noexcept
{
    int root = 0;
    for (int step = 128; step >= 1; step /= 2) {
        const std::int32_t entry = table[root + step];
        if (orEqual ? x >= entry : x > entry)
            root += step;
    }
    return root;
}

// sqrt(1 + e) in Q29 around the 8-bit mantissa of x >= 128: 2^29 (1 + e/2 - e^2/8) for
// x = m 2^(b-8) + r and e = r / (m 2^(b-8)).
std::int64_t rootCorrection(std::int32_t x, int bits, std::int32_t& mantissa) noexcept
{
    mantissa = x >> (bits - 8);
    const std::int64_t rest = x - (mantissa << (bits - 8));
    const std::int64_t inverseSquare = sqrtInverseSquareTable[mantissa - 128];
    const std::int64_t second = sar64(rest * rest * inverseSquare, 2 * bits + 2);
    const std::int64_t first = sar64(rest * mantissa * inverseSquare, bits + 8);
    return first - second + (std::int64_t { 1 } << 29);
}

// (v s + 2^(shift - 1)) >> shift with v s taken modulo 2^64.
std::int64_t scaledRoot(std::int64_t correction, std::int32_t root, int shift) noexcept
{
    const std::int64_t product = wrapTo64(
        static_cast<std::uint64_t>(correction) * static_cast<std::uint64_t>(std::int64_t { root }));
    return sar64(wrapAdd64(product, shl64(1, shift - 1)), shift);
}

std::int16_t sqrtInteger(std::int16_t x, int scale) noexcept
{
    if (scale == 0)
        return static_cast<std::int16_t>(searchRoot(x, sqrtRoundTable, false));
    if (scale > 0) {
        if (scale > 8)
            return 0;
        const int floorRoot = searchRoot(x, sqrtFloorTable, true);
        return static_cast<std::int16_t>((floorRoot + (1 << (scale - 1))) >> scale);
    }
    const int up = -scale;
    if (x == 0)
        return 0;
    if (x < 128)
        return detail::roundShift16(sqrtSmallTable[x], 27 - up);
    const int bits = dspSignificantBits_32s(x);
    std::int32_t mantissa = 0;
    const std::int64_t correction = rootCorrection(x, bits, mantissa);
    // sqrt(m 2^(b-8)) is sqrt(m / 256) 2^(b/2) for an even b and sqrt(m / 128) 2^((b-1)/2) for an odd one.
    const std::int32_t root = (bits % 2 == 0 ? sqrtRootHalfTable : sqrtRootWholeTable)[mantissa - 128];
    return saturate16(scaledRoot(correction, root, 59 - (bits >> 1) - up));
}

std::int16_t sqrtQ15(std::int16_t x, int scale) noexcept
{
    if (scale > 0)
        return 0;
    if (scale == 0)
        return x > 8191 ? 1 : 0;
    const int up = -scale;
    if (x == 0)
        return 0;
    // The root of a Q15 value below 1 times 2^15 reaches 32767.5 at x = 32767; results are
    // saturated so that it cannot turn into -32768.
    if (x < 128)
        return detail::roundShift16(sqrtQ15SmallTable[x], 27 - up);
    const int bits = dspSignificantBits_32s(x);
    std::int32_t mantissa = 0;
    const std::int64_t correction = rootCorrection(x, bits, mantissa);
    // x / 2^15 = m 2^(b-23): the half table when b is odd, the whole one when it is even.
    const std::int32_t root = (bits % 2 == 1 ? sqrtRootHalfTable : sqrtRootWholeTable)[mantissa - 128];
    const int shift = 59 + ((16 - bits) >> 1) - up;
    if (shift > 62)
        return 0;
    return saturate16(scaledRoot(correction, root, shift));
}

} // namespace

int dspSqrt_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspSqrt_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspSqrt_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspSqrt_16s_Scaled(source, destination, length, 0);
}

int dspSqrt_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspSqrt_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspSqrt_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, notNegative, [scale](std::int16_t x) { return sqrtInteger(x, scale); });
}

int dspSqrtQ15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspSqrtQ15_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

int dspSqrtQ15_16s_Scaled(
    const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    return detail::mapWithDomain(
        source, destination, length, notNegative, [scale](std::int16_t x) { return sqrtQ15(x, scale); });
}

int dspSqrtQ15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspSqrtQ15_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspSqrtQ15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    return dspSqrtQ15_16s_Scaled(source, destination, length, 0);
}

} // namespace dsp
