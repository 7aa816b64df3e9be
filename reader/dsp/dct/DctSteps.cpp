#include "reader/dsp/dct/DctSteps.h"

#include "reader/dsp/dct/DctTables.h"
#include "reader/dsp/dct/DctVectorPasses.h"
#include "reader/dsp/frame/DspFrame.h"

#include <utility>

// The forward passes multiply 64-bit values, which the baseline vector instructions cannot do:
// their emulated vector form runs slower than unrolled scalar code, so the plain passes are kept
// scalar (the 256-bit passes of DctVectorPasses.h take over where the processor has them).
#if defined(__GNUC__) && !defined(__clang__)
#define DCT_SCALAR_LOOPS __attribute__((optimize("no-tree-vectorize")))
#else
#define DCT_SCALAR_LOOPS
#endif

namespace dsp::detail {

namespace {

constexpr std::int32_t kRootHalfQ31 = 0x5A82799A; // sqrt(1/2) in Q31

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

// One inverse butterfly: the sum and difference of a and the weighted b, halved (rounding) in
// the last passes.
template <bool Halving> void butterflyInv(DctWork& low, DctWork& high, std::int32_t cosine) noexcept
{
    const DctWork p = weighWide(high, cosine);
    if constexpr (Halving) {
        const DctWork a = low + 1;
        low = (a + p) >> 1;
        high = (a - p) >> 1;
    } else {
        const DctWork a = low;
        low = a + p;
        high = a - p;
    }
}

// The inverse pass of length L alone.
template <bool Halving> void passInv(DctWork* work, int n, int length) noexcept
{
    const int half = length / 2;
    const std::int32_t* cosines = tables::dctCosineTable + cosineBlock(length);
    for (DctWork* low = work; low < work + n; low += length) {
        DctWork* high = low + half;
#pragma GCC unroll 4
        for (int i = 0; i < half; ++i)
            butterflyInv<Halving>(low[i], high[i], cosines[i]);
    }
}

// The inverse passes of lengths L and 2L together, on the four values at distance L/2 that
// they combine, so that each value is loaded and stored once for both.
template <bool HalvingFirst, bool HalvingSecond> void passPairInv(DctWork* work, int n, int length) noexcept
{
    const int half = length / 2;
    const std::int32_t* first = tables::dctCosineTable + cosineBlock(length);
    const std::int32_t* second = tables::dctCosineTable + cosineBlock(2 * length);
    for (DctWork* block = work; block < work + n; block += 2 * length) {
#pragma GCC unroll 2
        for (int i = 0; i < half; ++i) {
            DctWork w0 = block[i];
            DctWork w1 = block[i + half];
            DctWork w2 = block[i + length];
            DctWork w3 = block[i + length + half];
            butterflyInv<HalvingFirst>(w0, w1, first[i]);
            butterflyInv<HalvingFirst>(w2, w3, first[i]);
            butterflyInv<HalvingSecond>(w0, w2, second[i]);
            butterflyInv<HalvingSecond>(w1, w3, second[i + half]);
            block[i] = w0;
            block[i + half] = w1;
            block[i + length] = w2;
            block[i + length + half] = w3;
        }
    }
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

DCT_SCALAR_LOOPS void dspDctButterfliesFwd(DctWork* work, int order, bool vector) noexcept
{
    const int n = 1 << order;
    for (int length = n; length >= 4; length /= 2) {
        if (vector && length >= 8) {
            dctPassFwdVector(work, n, length);
            continue;
        }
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

namespace {

// The bit-reversed load with the first two inverse passes; `scale` applies the normalisation to
// each value as it is read.
template <typename Scale>
void loadFirstPassesInv(const DctWork* block, DctWork* work, int order, Scale scale) noexcept
{
    const int n = 1 << order;
    const int quarter = n / 4;
    const std::int32_t c2 = tables::dctCosineTable[cosineBlock(2)];
    const std::int32_t c40 = tables::dctCosineTable[cosineBlock(4)];
    const std::int32_t c41 = tables::dctCosineTable[cosineBlock(4) + 1];
    // Element 4q + t of the reversed order is element r + {0, N/2, N/4, 3N/4}[t] of the block,
    // r being the (order - 2)-bit reversal of q, counted here in reversed order.
    int r = 0;
    for (DctWork* out = work; out < work + n; out += 4) {
        const DctWork x0 = scale(block[r]);
        const DctWork x1 = scale(block[r + n / 2]);
        const DctWork x2 = scale(block[r + quarter]);
        const DctWork x3 = scale(block[r + n / 2 + quarter]);
        const DctWork p01 = weigh(x1, c2);
        const DctWork p23 = weigh(x3, c2);
        const DctWork a0 = x0 + p01;
        const DctWork a1 = x0 - p01;
        const DctWork p0 = weigh(x2 + p23, c40);
        const DctWork p1 = weigh(x2 - p23, c41);
        out[0] = a0 + p0;
        out[2] = a0 - p0;
        out[1] = a1 + p1;
        out[3] = a1 - p1;
        int bit = quarter / 2;
        while ((r & bit) != 0) {
            r ^= bit;
            bit /= 2;
        }
        r |= bit;
    }
}

} // namespace

void dspDctLoadInv(const DctWork* block, DctWork* work, int order, int shift, bool vector) noexcept
{
    if (vector) {
        dctLoadInvVector(block, work, order, shift);
        return;
    }
    // The first two passes (L = 2 and 4, never halving) use single products: their inputs stay
    // below 2^32 in magnitude (at most 2^30 after normalisation, then at most (1 + sqrt 2) times
    // that), so a 64-bit product is exact there.
    if (shift > 0) {
        const DctWork factor = DctWork { 1 } << shift;
        loadFirstPassesInv(block, work, order, [factor](DctWork value) { return value * factor; });
    } else if (shift < 0) {
        const DctWork half = DctWork { 1 } << (-shift - 1);
        const int down = -shift;
        loadFirstPassesInv(
            block, work, order, [half, down](DctWork value) { return (value + half) >> down; });
    } else {
        loadFirstPassesInv(block, work, order, [](DctWork value) { return value; });
    }
}

void dspDctFinishInv(
    const DctWork* work, std::int32_t* destination, int order, bool rootTwo, int undo, bool vector) noexcept
{
    if (vector && undo > 0) {
        dctFinishInvVector(work, destination, order, rootTwo, undo);
        return;
    }
    const auto root = [rootTwo](DctWork value) { return rootTwo ? weighWide(value, kRootHalfQ31) : value; };
    if (undo > 0) {
        const DctWork half = DctWork { 1 } << (undo - 1);
        dspDctPermuteOutput(work, destination, order,
            [&](DctWork value) { return saturate32((root(value) + half) >> undo); });
    } else if (undo == 0) {
        dspDctPermuteOutput(work, destination, order, [&](DctWork value) { return saturate32(root(value)); });
    } else {
        dspDctPermuteOutput(
            work, destination, order, [&](DctWork value) { return scaleTo32s(root(value), undo); });
    }
}

void dspDctButterfliesInv(DctWork* work, int order, bool vector) noexcept
{
    const int n = 1 << order;
    const int plainPasses = order - order / 2;
    // Two passes at a time from L = 8 on, the last one alone when their count is odd.
    int pass = 2;
    int length = 8;
    for (; 2 * length <= n; length *= 4, pass += 2) {
        const bool halvingFirst = pass >= plainPasses;
        const bool halvingSecond = pass + 1 >= plainPasses;
        if (vector)
            dctPassPairInvVector(work, n, length, halvingFirst, halvingSecond);
        else if (halvingFirst)
            passPairInv<true, true>(work, n, length);
        else if (halvingSecond)
            passPairInv<false, true>(work, n, length);
        else
            passPairInv<false, false>(work, n, length);
    }
    if (length <= n) {
        const bool halving = pass >= plainPasses;
        if (vector)
            dctPassInvVector(work, n, length, halving);
        else if (halving)
            passInv<true>(work, n, length);
        else
            passInv<false>(work, n, length);
    }
}

void dspDctPostAdd(DctWork* work, int order, bool vector) noexcept
{
    const int n = 1 << order;
    for (int i = 1; i < n; ++i)
        work[i] = (work[i] + 1) >> 1;
    for (int r = 1; r < order; ++r) {
        const int g = n >> (r + 1);
        const int steps = (1 << r) - 1;
        // Each step subtracts the previous step's result: with short blocks the chain runs down
        // each column in a register, with long ones block by block.
        if (vector && g >= 4) {
            dctPostAddVector(work, order, g);
            continue;
        }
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

void dspDctPreSubtract(DctWork* work, int order, bool vector) noexcept
{
    const int n = 1 << order;
    // The first distance has one column, a single chain of running differences.
    DctWork previous = work[n - 1];
    for (int e = n - 3; e >= 0; e -= 2) {
        work[e] -= previous;
        previous = work[e];
    }
    // From the top down, each step subtracting the previous step's result: the columns j of a
    // distance are independent chains, taken two at a time with both running values kept in
    // registers.
    for (int r = 2; r < order; ++r) {
        const int g = 1 << (r - 1);
        const int d = 1 << r;
        if (vector && d >= 8) {
            dctPreSubtractVector(work, n, d);
            continue;
        }
        for (int j = 0; j < g; j += 2) {
            DctWork upper = work[n - 1 - j];
            DctWork lower = work[n - 2 - j];
            for (int e = n - 1 - d; e >= d - 1; e -= d) {
                upper = work[e - j] - upper;
                lower = work[e - j - 1] - lower;
                work[e - j] = upper;
                work[e - j - 1] = lower;
            }
        }
    }
    work[0] *= 2;
}

} // namespace dsp::detail
