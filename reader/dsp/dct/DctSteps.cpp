#include "reader/dsp/dct/DctSteps.h"

#include "reader/dsp/dct/DctTables.h"

#include <utility>

namespace dsp::detail {

namespace {

// Index of the first value of the cosine block for the pass length L.
int cosineBlock(int length) noexcept
{
    return 1024 - length;
}

// Cosine-weighted value rounded back from Q30 (the table is Q31, so this is twice the cosine).
DctWork weigh(DctWork value, std::int32_t cosine) noexcept
{
    return (value * cosine + (DctWork { 1 } << 29)) >> 30;
}

// The order-bit reversal of an even index below half the length, from the table.
int reversedEven(int index, int order) noexcept
{
    if (index == 0)
        return 0;
    return (tables::dctBitReverseTable[index / 2 - 1] >> (10 - order)) >> 2;
}

// The same for the inverse passes, whose normalised values may use more than 32 bits: the product
// is formed in 128 bits.
__extension__ typedef __int128 WideProduct;
DctWork weighWide(DctWork value, std::int32_t cosine) noexcept
{
    return static_cast<DctWork>((WideProduct { value } * cosine + (WideProduct { 1 } << 29)) >> 30);
}

} // namespace

void dspDctBitReverse(DctWork* work, int order) noexcept
{
    const int half = 1 << (order - 1);
    for (int j = 0; j < half; j += 2) {
        const int r = reversedEven(j, order);
        if (r > j) {
            std::swap(work[j], work[r]);
            std::swap(work[j + half + 1], work[r + half + 1]);
        }
        std::swap(work[j + 1], work[r + half]);
    }
}

void dspDctPermuteInput(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    dspDctBitReverse(work, order);
    dspDctBitReverse(work, order - 1);
    dspDctBitReverse(work + n / 2, order - 1);
    for (int j = 0; j < n / 4; ++j)
        std::swap(work[n / 2 + j], work[n - 1 - j]);
}

void dspDctPermuteOutput(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    for (int j = 0; j < n / 4; ++j)
        std::swap(work[n / 2 + j], work[n - 1 - j]);
    dspDctBitReverse(work + n / 2, order - 1);
    dspDctBitReverse(work, order - 1);
    dspDctBitReverse(work, order);
}

void dspDctButterfliesFwd(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    for (int length = n; length >= 2; length /= 2) {
        const int half = length / 2;
        const std::int32_t* cosines = tables::dctCosineTable + cosineBlock(length);
        for (int i = 0; i < half; ++i) {
            const std::int32_t c = cosines[i];
            for (int b = i; b < n; b += length) {
                const DctWork a = work[b];
                const DctWork d = work[b + half];
                work[b] = a + d;
                work[b + half] = weigh(a - d, c);
            }
        }
    }
}

void dspDctButterfliesInv(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    const int plainPasses = order - order / 2;
    int pass = 0;
    for (int length = 2; length <= n; length *= 2, ++pass) {
        const int half = length / 2;
        const std::int32_t* cosines = tables::dctCosineTable + cosineBlock(length);
        const bool halving = pass >= plainPasses;
        for (int i = half - 1; i >= 0; --i) {
            const std::int32_t c = cosines[i];
            for (int b = i; b < n; b += length) {
                const DctWork a = work[b];
                const DctWork p = weighWide(work[b + half], c);
                if (halving) {
                    work[b] = (a + 1 + p) >> 1;
                    work[b + half] = (a + 1 - p) >> 1;
                } else {
                    work[b] = a + p;
                    work[b + half] = a - p;
                }
            }
        }
    }
}

void dspDctPostAdd(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    for (int i = 1; i < n; ++i)
        work[i] = (work[i] + 1) >> 1;
    for (int r = 1; r < order; ++r) {
        const int g = n >> (r + 1);
        for (int t = 1; t < (1 << r); ++t) {
            DctWork* target = work + (2 * t + 1) * g;
            const DctWork* previous = work + (2 * t - 1) * g;
            for (int j = 0; j < g; ++j)
                target[j] -= previous[j];
        }
    }
}

void dspDctPreSubtract(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    for (int r = 1; r < order; ++r) {
        const int g = 1 << (r - 1);
        const int d = 1 << r;
        int e = n - 1;
        for (int step = 0; step < n / d - 1; ++step, e -= d) {
            for (int j = 0; j < g; ++j)
                work[e - d - j] -= work[e - j];
        }
    }
    work[0] *= 2;
}

} // namespace dsp::detail
