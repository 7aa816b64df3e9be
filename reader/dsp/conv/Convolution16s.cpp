#include "reader/dsp/conv/Convolution16s.h"

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>
#include <utility>

namespace dsp {

namespace {

// The finishing rule of the convolutions. Scaling down rounds with a constant formed in 32 bits,
// (1 << S) >> 1, which is 0 once S passes 31. Scaling up compares against the bounds first: a
// plain 64-bit left shift of a large sum would lose its top bits and come back with the wrong
// sign.
std::int16_t finish(std::int64_t sum, int scale) noexcept
{
    if (scale > 0) {
        const std::int64_t rounding = scale <= 31 ? std::int64_t { 1 } << (scale - 1) : 0;
        return saturate16(sar64(wrapAdd64(sum, rounding), scale));
    }
    return scaleTo16s(sum, scale);
}

std::int64_t overlapSum(
    const std::int16_t* a, int aLength, const std::int16_t* b, int bLength, int n) noexcept
{
    // k runs over b where 0 <= n - k < aLength.
    const int kFirst = std::max(0, n - aLength + 1);
    const int kEnd = std::min(bLength, n + 1);
    std::int64_t sum = 0;
    int k = kFirst;
    for (; k + 1 < kEnd; k += 2)
        sum += static_cast<std::int64_t>(a[n - k] * b[k]) + a[n - k - 1] * b[k + 1];
    if (k < kEnd)
        sum += a[n - k] * b[k];
    return sum;
}

int convolve(const std::int16_t* first, int firstLength, const std::int16_t* second, int secondLength,
    std::int16_t* destination, int scale) noexcept
{
    if (firstLength < 1 || secondLength < 1)
        return 0;
    // The longer operand is A (the first when both are equal); the sums do not depend on it.
    if (secondLength > firstLength) {
        std::swap(first, second);
        std::swap(firstLength, secondLength);
    }
    const int outputLength = firstLength + secondLength - 1;
    for (int n = 0; n < outputLength; ++n)
        destination[n] = finish(overlapSum(first, firstLength, second, secondLength, n), scale);
    return 0;
}

int convolve2D(const std::int16_t* first, int firstColumns, int firstRows, const std::int16_t* second,
    int secondColumns, int secondRows, std::int16_t* destination, int scale) noexcept
{
    if (firstColumns < 1 || firstRows < 1 || secondColumns < 1 || secondRows < 1)
        return 0;
    // A gets more rows than B; the sums do not depend on it.
    if (firstRows <= secondRows) {
        std::swap(first, second);
        std::swap(firstColumns, secondColumns);
        std::swap(firstRows, secondRows);
    }
    const int columns = firstColumns + secondColumns - 1;
    const int rows = firstRows + secondRows - 1;
    for (int i = 0; i < rows; ++i) {
        const int kFirst = std::max(0, i - firstRows + 1);
        const int kEnd = std::min(secondRows, i + 1);
        for (int j = 0; j < columns; ++j) {
            std::int64_t sum = 0;
            for (int k = kFirst; k < kEnd; ++k)
                sum += overlapSum(first + (i - k) * firstColumns, firstColumns, second + k * secondColumns,
                    secondColumns, j);
            destination[i * columns + j] = finish(sum, scale);
        }
    }
    return 0;
}

} // namespace

int dspConvOutputLength(int firstLength, int secondLength, int* destinationLength) noexcept
{
    *destinationLength = wrapSub32(wrapAdd32(firstLength, secondLength), 1);
    return 0;
}

int dspConv2DOutputSize(int firstColumns, int firstRows, int secondColumns, int secondRows,
    int* destinationColumns, int* destinationRows) noexcept
{
    *destinationColumns = wrapSub32(wrapAdd32(firstColumns, secondColumns), 1);
    *destinationRows = wrapSub32(wrapAdd32(firstRows, secondRows), 1);
    return 0;
}

int dspConv_16s(const std::int16_t* first, int firstLength, const std::int16_t* second, int secondLength,
    std::int16_t* destination) noexcept
{
    return convolve(first, firstLength, second, secondLength, destination, 0);
}

int dspConv_16s_Scaled(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int scale) noexcept
{
    return convolve(first, firstLength, second, secondLength, destination, scale);
}

int dspConv2D_16s(const std::int16_t* first, int firstColumns, int firstRows, const std::int16_t* second,
    int secondColumns, int secondRows, std::int16_t* destination) noexcept
{
    return convolve2D(first, firstColumns, firstRows, second, secondColumns, secondRows, destination, 0);
}

int dspConv2D_16s_Scaled(const std::int16_t* first, int firstColumns, int firstRows,
    const std::int16_t* second, int secondColumns, int secondRows, std::int16_t* destination,
    int scale) noexcept
{
    return convolve2D(first, firstColumns, firstRows, second, secondColumns, secondRows, destination, scale);
}

} // namespace dsp
