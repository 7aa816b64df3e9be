#include "reader/dsp/dct/DctSteps.h"

#include "reader/dsp/dct/DctTables.h"

#include <utility>

// The forward passes multiply 64-bit values, which the baseline vector instructions cannot do:
// their emulated vector form runs slower than unrolled scalar code, so they are kept scalar.
#if defined(__GNUC__) && !defined(__clang__)
#define DCT_SCALAR_LOOPS __attribute__((optimize("no-tree-vectorize")))
#else
#define DCT_SCALAR_LOOPS
#endif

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

// The same for the inverse passes, whose normalised values may use more than 32 bits: the value
// is split into its high part and its low 32 bits, w c = (hi c) 2^32 + lo c, and the first term
// is a whole multiple of 2^30, so each product fits 64 bits and the rounding is unchanged.
DctWork weighWide(DctWork value, std::int32_t cosine) noexcept
{
    const DctWork high = value >> 32;
    const auto low = static_cast<DctWork>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU);
    return high * cosine * 4 + ((low * cosine + (DctWork { 1 } << 29)) >> 30);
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

void dspDctPermuteInput(DctWork* work, const std::int16_t* source, int order) noexcept
{
    const int n = 1 << order;
    const DctWork scale = DctWork { 1 } << (15 - order);
    for (int k = 0; k < n / 2; ++k) {
        work[k] = source[2 * k] * scale;
        work[n - 1 - k] = source[2 * k + 1] * scale;
    }
}

DCT_SCALAR_LOOPS void dspDctButterfliesFwd(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    for (int length = n; length >= 4; length /= 2) {
        const int half = length / 2;
        const std::int32_t* cosines = tables::dctCosineTable + cosineBlock(length);
        for (DctWork* low = work; low < work + n; low += length) {
            DctWork* high = low + half;
#pragma GCC unroll 4
            for (int i = 0; i < half; ++i) {
                const DctWork a = low[i];
                const DctWork d = high[i];
                low[i] = a + d;
                high[i] = weigh(a - d, cosines[i]);
            }
        }
    }
    const std::int32_t c = tables::dctCosineTable[cosineBlock(2)];
    for (int b = 0; b < n; b += 2) {
        const DctWork a = work[b];
        const DctWork d = work[b + 1];
        work[b] = a + d;
        work[b + 1] = weigh(a - d, c);
    }
}

void dspDctButterfliesInv(DctWork* work, int order) noexcept
{
    const int n = 1 << order;
    const int plainPasses = order - order / 2;
    const std::int32_t c = tables::dctCosineTable[cosineBlock(2)];
    for (int b = 0; b < n; b += 2) {
        const DctWork a = work[b];
        const DctWork p = weighWide(work[b + 1], c);
        work[b] = a + p;
        work[b + 1] = a - p;
    }
    int pass = 1;
    for (int length = 4; length <= n; length *= 2, ++pass) {
        const int half = length / 2;
        const std::int32_t* cosines = tables::dctCosineTable + cosineBlock(length);
        const bool halving = pass >= plainPasses;
        for (DctWork* low = work; low < work + n; low += length) {
            DctWork* high = low + half;
            if (halving) {
#pragma GCC unroll 4
                for (int i = 0; i < half; ++i) {
                    const DctWork a = low[i] + 1;
                    const DctWork p = weighWide(high[i], cosines[i]);
                    low[i] = (a + p) >> 1;
                    high[i] = (a - p) >> 1;
                }
            } else {
#pragma GCC unroll 4
                for (int i = 0; i < half; ++i) {
                    const DctWork a = low[i];
                    const DctWork p = weighWide(high[i], cosines[i]);
                    low[i] = a + p;
                    high[i] = a - p;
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
        const int steps = (1 << r) - 1;
        // Each step subtracts the previous step's result: with short blocks the chain runs down
        // each column in a register, with long ones block by block.
        if (g < 8) {
            for (int j = 0; j < g; ++j) {
                DctWork previous = work[g + j];
                for (int t = 1; t <= steps; ++t) {
                    DctWork& target = work[(2 * t + 1) * g + j];
                    target -= previous;
                    previous = target;
                }
            }
            continue;
        }
        for (int t = 1; t <= steps; ++t) {
            DctWork* target = work + (2 * t + 1) * g;
            const DctWork* previous = target - 2 * g;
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
        const int steps = n / d - 1;
        // From the top down, each step subtracting the previous step's result (see above).
        if (g < 8) {
            for (int j = 0; j < g; ++j) {
                DctWork previous = work[n - 1 - j];
                for (int step = 0, e = n - 1; step < steps; ++step, e -= d) {
                    DctWork& target = work[e - d - j];
                    target -= previous;
                    previous = target;
                }
            }
            continue;
        }
        for (int step = 0, e = n - 1; step < steps; ++step, e -= d) {
            for (int j = 0; j < g; ++j)
                work[e - d - j] -= work[e - j];
        }
    }
    work[0] *= 2;
}

} // namespace dsp::detail
