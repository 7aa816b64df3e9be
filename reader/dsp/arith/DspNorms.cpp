/*
 * Reduces one 16-bit array, or the difference of two, to a single norm or mean square. A lambda
 * supplies the term for each index, sumOver or maximumOver folds the terms in 64 bits, and
 * euclidean or scaleNorm applies the scale and narrows to 32 bits. The mean square has its own
 * scaling, because it divides by the length and saturates at 16 bits. Scaling up is checked
 * against a limit before the shift, so that high bits are not lost.
 */
#include "reader/dsp/arith/DspNorms.h"

#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

namespace {

// floor(sqrt(value)) for 0 <= value < 2^62, one result bit at a time from bit 30 down.
std::int32_t integerSquareRoot(std::int64_t value) noexcept
{
    // For 10 the trials fail down to bit 1, where 2 * 2 fits, and then 3 * 3 = 9 fits at bit 0,
    // giving 3.
    std::int64_t root = 0;
    // Starting at bit 30 keeps trial below 2^31 and its square below 2^62. A value of 2^62 or more
    // accepts each bit and yields 2147483647.
    for (int bit = 30; bit >= 0; --bit) {
        const std::int64_t trial = root + (std::int64_t { 1 } << bit);
        if (value - trial * trial >= 0)
            root = trial;
    }
    return static_cast<std::int32_t>(root);
}

// A norm of 0 or more scaled: truncated when scaling down, saturated when scaling up.
std::int32_t scaleNorm(std::int64_t value, int scale) noexcept
{
    if (scale > 0)
        return saturate32(sar64(value, scale));
    if (scale == 0)
        return saturate32(value);
    // Comparing with the shifted-down limit avoids overflow in the shift itself. At scale -4 the
    // limit is 134217727: that value becomes 2147483632, and one more would reach 2^31.
    if (value > sar64(INT32_MAX, -scale))
        return INT32_MAX;
    return saturate32(shl64(value, -scale));
}

template <typename Term> std::int64_t sumOver(int length, Term term) noexcept
{
    // A length below 1 skips the loop and yields 0, which the scaled Euclidean norms rely on.
    std::int64_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += term(i);
    return sum;
}

template <typename Term> std::int64_t maximumOver(int length, Term term) noexcept
{
    // Starting from 0 is correct only because the terms passed in are magnitudes; with negative
    // terms the result would stay 0.
    std::int64_t largest = 0;
    for (int i = 0; i < length; ++i) {
        const std::int64_t value = term(i);
        largest = value > largest ? value : largest;
    }
    return largest;
}

// Works in 64 bits so that -32768 has a magnitude of 32768 instead of overflowing 16 bits.
std::int64_t magnitude(std::int64_t value) noexcept
{
    return value < 0 ? -value : value;
}

// The Euclidean norm of a sum of squares; for S < 0 the bound (2^31 - 1)^2 / 4^n keeps the root
// within 32 bits.
std::int32_t euclidean(std::int64_t squares, int scale) noexcept
{
    if (scale >= 0)
        return saturate32(sar64(integerSquareRoot(squares), scale));
    // Scaling the root by 2^n equals scaling the squares by 4^n, hence the doubled shift. Doing it
    // before the root keeps fraction bits: squares of 2 at scale -4 give the root of 512, which is
    // 22, while shifting the root 1 afterwards would give 16.
    const int twice = -2 * scale;
    if (squares > sar64(0x3FFFFFFF00000001, twice))
        return INT32_MAX;
    return integerSquareRoot(shl64(squares, twice));
}

} // namespace

// Has no length check: an empty input sums to 0 and stores 0, whereas dspNormL2_16s returns early
// and leaves *result alone.
int dspNormL2_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept
{
    *result
        = euclidean(sumOver(length, [&](int i) { return std::int64_t { source[i] * source[i] }; }), scale);
    return kDspOk;
}

int dspDiffNormL2_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept
{
    *result = euclidean(sumOver(length,
                            [&](int i) {
                                // The difference can reach 65535 in magnitude, and its square
                                // 4294836225 needs more than 32 bits, so it is widened before
                                // multiplying.
                                const std::int64_t difference = first[i] - second[i];
                                return difference * difference;
                            }),
        scale);
    return kDspOk;
}

int dspNormL2_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept
{
    return length < 1 ? kDspOk : dspNormL2_16s_Scaled(source, length, result, 0);
}

int dspDiffNormL2_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept
{
    return length < 1 ? kDspOk : dspDiffNormL2_16s_Scaled(first, second, length, result, 0);
}

int dspNormL1_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept
{
    if (length >= 1)
        *result = scaleNorm(sumOver(length, [&](int i) { return magnitude(source[i]); }), scale);
    return kDspOk;
}

int dspNormL1_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept
{
    return dspNormL1_16s_Scaled(source, length, result, 0);
}

int dspDiffNormL1_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept
{
    return dspDiffNormL1_16s_Scaled(first, second, length, result, 0);
}

int dspDiffNormL1_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept
{
    // The subtraction is done in int, so differences up to 65535 are exact before the magnitude is
    // taken.
    if (length >= 1)
        *result = scaleNorm(sumOver(length, [&](int i) { return magnitude(first[i] - second[i]); }), scale);
    return kDspOk;
}

int dspNormInf_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept
{
    return dspNormInf_16s_Scaled(source, length, result, 0);
}

int dspNormInf_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept
{
    if (length >= 1)
        *result = scaleNorm(maximumOver(length, [&](int i) { return magnitude(source[i]); }), scale);
    return kDspOk;
}

int dspDiffNormInf_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept
{
    return dspDiffNormInf_16s_Scaled(first, second, length, result, 0);
}

int dspDiffNormInf_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept
{
    if (length >= 1)
        *result
            = scaleNorm(maximumOver(length, [&](int i) { return magnitude(first[i] - second[i]); }), scale);
    return kDspOk;
}

int dspMeanSquare_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept
{
    return dspMeanSquare_16s_Scaled(source, length, result, 0);
}

int dspMeanSquare_16s_Scaled(const std::int16_t* source, int length, std::int16_t* result, int scale) noexcept
{
    // Also protects the division below from a count of 0.
    if (length < 1)
        return kDspOk;
    const auto squares = static_cast<std::uint64_t>(
        sumOver(length, [&](int i) { return std::int64_t { source[i] * source[i] }; }));
    const auto count = static_cast<std::uint64_t>(length);
    const std::uint64_t mean = squares / count;
    std::uint64_t value = 0;
    if (scale >= 0) {
        // Shifting a 64-bit value by 64 or more is undefined in C++, so such scales give 0
        // explicitly.
        value = scale >= 64 ? 0 : mean >> scale;
    } else {
        // For one square of 1 over two elements the mean truncates to 0, but at scale -1 the
        // shifted sum 2 / 2 gives 1.
        const int up = -scale;
        // Scaling the sum before dividing keeps the fraction; the quotient can still pass 32767
        // (a mean of 1/2 at 2^16), so it is saturated like every other result.
        value = (up < 16 && mean > (32767U >> up)) || (up >= 16 && mean > 0)
            ? 32767U
            : static_cast<std::uint64_t>(shl64(static_cast<std::int64_t>(squares), up)) / count;
    }
    *result = static_cast<std::int16_t>(value > 32767U ? 32767U : value);
    return kDspOk;
}

} // namespace dsp
