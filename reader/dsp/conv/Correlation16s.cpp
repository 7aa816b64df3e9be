/*
 * Builds each output element in two steps: an exact 64-bit sum for one lag, then a finishing rule
 * that brings it to 16 bits. Raw and cross sums finish in truncated, sums over the array length in
 * mean, sums over the term count in lagMean. The public functions only choose the loop and the
 * scale, 0 for the plain forms; a negative scale multiplies by a power of two. Inputs are read
 * again after earlier results are stored, so the destination must not overlap them.
 */
#include "reader/dsp/conv/Correlation16s.h"

#include "reader/dsp/arith/DspDivConst.h"
#include "reader/dsp/conv/WideDivision.h"
#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

namespace {

// Each product is at most 2^30 in magnitude, so it fits the int it is formed in, and fewer than
// 2^31 terms cannot wrap the sum. Callers must keep 0 <= lag < length.
std::int64_t lagSum(const std::int16_t* x, int length, int lag) noexcept
{
    std::int64_t sum = 0;
    const int terms = length - lag;
    for (int i = 0; i < terms; ++i)
        sum += x[i] * x[i + lag];
    return sum;
}

// Truncating scale of a raw sum: right shifts drop the rounding constant; left shifts compare
// against the bounds first (the lower bound is 0 from a shift of 16 on, so that -1 saturates).
std::int16_t truncated(std::int64_t sum, int scale) noexcept
{
    if (scale > 0)
        return saturate16(sar64(sum, scale));
    if (scale == 0)
        return saturate16(sum);
    // With scale -3 the limits are 4095 and -4096: a sum of 4095 becomes 32760, while 4096 would
    // become 32768 and saturates.
    const int up = -scale;
    if (sum > sar64(INT16_MAX, up))
        return INT16_MAX;
    const std::int64_t lower = up >= 16 ? 0 : sar64(INT16_MIN, up);
    if (sum < lower)
        return INT16_MIN;
    return saturate16(shl64(sum, up));
}

// A(k) / n x 2^-S rounded half up, through the reciprocal r = floor(2^30 / n). The bounds
// saturate before the product could stray; what passes them is saturated once more, since
// bounds shifted by more than 15 are rounded down and would let a value below the range through.
std::int16_t mean(std::int64_t sum, std::int64_t length, std::int64_t reciprocal, int scale) noexcept
{
    const std::int64_t high = length * INT16_MAX;
    const std::int64_t low = length * INT16_MIN;
    std::int64_t upper = 0;
    std::int64_t lower = 0;
    if (scale <= 0) {
        upper = sar64(high, -scale) + 1;
        lower = sar64(low, -scale);
    } else {
        // Bounds beyond any lag sum saturate nothing; keep them from overflowing.
        const int up = scale > 20 ? 20 : scale;
        upper = shl64(high, up) + 1;
        lower = shl64(low, up);
    }
    if (sum >= upper)
        return INT16_MAX;
    if (sum < lower)
        return INT16_MIN;
    // A lag sum is at most length x 2^30 in magnitude and the reciprocal at most 2^30 / length, so
    // the product stays within 2^60.
    const std::int64_t product
        = wrapTo64(static_cast<std::uint64_t>(sum) * static_cast<std::uint64_t>(reciprocal));
    // The 30 removes the reciprocal's own factor: length 4 and sum 10 at scale 0 give 2.5, stored
    // as 3, and -10 gives -2.
    const int shift = 30 + scale;
    if (shift <= 0)
        return saturate16(shl64(product, -shift));
    return saturate16(sar64(wrapAdd64(product, roundingConstant(shift)), shift));
}

// Without a scale-up, the division truncates towards zero and the shift then rounds down: -7 over
// 2 is -3, which scale 1 turns into -2.
std::int16_t lagMean(std::int64_t sum, std::uint32_t divisor, int scale) noexcept
{
    if (scale >= 0)
        return saturate16(sar64(dspDivide_64s(sum, divisor).quotient, scale));
    const int up = -scale;
    const std::int64_t d = divisor;
    if (sum > sar64(d * INT16_MAX, up))
        return INT16_MAX;
    if (sum < sar64(d * INT16_MIN, up))
        return INT16_MIN;
    // Scaling the remainder separately keeps the fraction that a shifted quotient would lose: 7
    // over 3 at scale -2 gives 2 x 4 + (1 x 4) / 3 = 9, not 8.
    const DspDivision64 whole = dspDivide_64s(sum, divisor);
    const DspDivision64 part = dspDivide_64s(shl64(whole.remainder, up), divisor);
    // A / d x 2^p truncated: exact for the quotient and the scaled remainder's own quotient.
    return saturate16(wrapAdd64(shl64(whole.quotient, up), part.quotient));
}

int autocorrelate(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept
{
    if (length < 1 || count < 1 || count > length)
        return 0;
    for (int k = 0; k < count; ++k)
        destination[k] = truncated(lagSum(source, length, k), scale);
    return 0;
}

int autocorrelateMean(
    const std::int16_t* source, int length, std::int16_t* destination, int lastLag, int scale) noexcept
{
    if (length < 1 || lastLag < 0 || lastLag >= length)
        return 0;
    // The divisor is the full length at every lag, so one reciprocal serves the whole loop.
    const std::int64_t reciprocal = dspPow2DivPositive(length, 30);
    for (int k = 0; k <= lastLag; ++k)
        destination[k] = mean(lagSum(source, length, k), length, reciprocal, scale);
    return 0;
}

int autocorrelateLagMean(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept
{
    // A count no greater than the length keeps the divisor length - k at 1 or more.
    if (length < 1 || count < 1 || count > length)
        return 0;
    for (int k = 0; k < count; ++k)
        destination[k] = lagMean(lagSum(source, length, k), static_cast<std::uint32_t>(length - k), scale);
    return 0;
}

int crossCorrelate(const std::int16_t* first, int firstLength, const std::int16_t* second, int secondLength,
    std::int16_t* destination, int destinationLength, int lowestLag, int scale) noexcept
{
    if (firstLength < 1 || secondLength < 1 || lowestLag < 0)
        return 0;
    for (int j = 0; j < destinationLength; ++j) {
        // Formed in 64 bits, since lowestLag + j can pass the int range. With lengths 3 and 5 and
        // lowestLag 1, element 0 sums 3 terms, element 2 starts at second[3] and sums 2, and
        // element 4 has none left and stores 0.
        const std::int64_t start = static_cast<std::int64_t>(lowestLag) + j;
        const std::int64_t available = secondLength - start;
        const int terms = static_cast<int>(available < firstLength ? available : firstLength);
        std::int64_t sum = 0;
        for (int i = 0; i < terms; ++i)
            sum += first[i] * second[start + i];
        destination[j] = terms > 0 ? truncated(sum, scale) : 0;
    }
    return 0;
}

} // namespace

int dspAutocorrelate_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int count) noexcept
{
    return autocorrelate(source, length, destination, count, 0);
}

int dspAutocorrelate_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept
{
    return autocorrelate(source, length, destination, count, scale);
}

int dspAutocorrelateMean_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int lastLag) noexcept
{
    return autocorrelateMean(source, length, destination, lastLag, 0);
}

int dspAutocorrelateMean_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int lastLag, int scale) noexcept
{
    return autocorrelateMean(source, length, destination, lastLag, scale);
}

int dspAutocorrelateLagMean_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int count) noexcept
{
    return autocorrelateLagMean(source, length, destination, count, 0);
}

int dspAutocorrelateLagMean_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept
{
    return autocorrelateLagMean(source, length, destination, count, scale);
}

int dspCrossCorrelate_16s(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int destinationLength, int lowestLag) noexcept
{
    return crossCorrelate(
        first, firstLength, second, secondLength, destination, destinationLength, lowestLag, 0);
}

int dspCrossCorrelate_16s_Scaled(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int destinationLength, int lowestLag, int scale) noexcept
{
    return crossCorrelate(
        first, firstLength, second, secondLength, destination, destinationLength, lowestLag, scale);
}

} // namespace dsp
