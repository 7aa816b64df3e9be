/*
 * Routes the kernel's entry points to one of two tables of functions, each holding the same passes
 * built for a different instruction set. An atomic pointer shared by all threads names the table
 * in use; it is set at start-up from what the processor supports and can be changed later. Most
 * members just hand their arguments to the matching table entry. The in-place bit reversal and the
 * interleaved form are worked out here in plain scalar code, the latter by splitting the pairs,
 * running the split passes and joining the results.
 */
#include "reader/dsp/fft/DspFftKernel.h"

#include "reader/dsp/fft/DspFftPasses.h"

#include <atomic>

#include <utility>

namespace dsp {

namespace {

// A view of n complex points spaced Stride words apart: split arrays use 1, interleaved pairs 2.
template <int Stride> struct Points {
    std::int32_t* re;
    std::int32_t* im;
    std::int32_t& r(int k) const noexcept { return re[k * Stride]; }
    std::int32_t& i(int k) const noexcept { return im[k * Stride]; }
};

const DspFftPassesBuild* widestBuild() noexcept
{
    // The first call comes from the initialiser of selectedBuild, which may run before the runtime
    // has filled in its processor data, so the query has to be prepared explicitly.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &fftwide::kFftPassesBuild : &fftbase::kFftPassesBuild;
}

// Set by dynamic initialisation, so transforms are for use after this object's initialiser has
// run.
std::atomic<const DspFftPassesBuild*> selectedBuild { widestBuild() };

const DspFftPassesBuild& build() noexcept
{
    // Relaxed order is enough because the pointer leads to constant tables and no other data is
    // published with it. The pointer is read afresh per call, so a switch between two steps of a
    // transform mixes builds, which relies on both giving the same results.
    return *selectedBuild.load(std::memory_order_relaxed);
}

void passesSplit(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& tw) noexcept
{
    build().passes(re, im, order, tw);
}

// Interleaved pairs run through split copies on the stack, where the passes read whole vectors.
void passesInterleaved(std::int32_t* pairs, int order, const DspFftTwiddles& tw) noexcept
{
    const int n = 1 << order;
    // 4096 values are the 2^12 points of the largest order; the two arrays take 32 KiB of stack.
    std::int32_t re[4096];
    std::int32_t im[4096];
    for (int k = 0; k < n; ++k) {
        re[k] = pairs[2 * k];
        im[k] = pairs[2 * k + 1];
    }
    passesSplit(re, im, order, tw);
    for (int k = 0; k < n; ++k) {
        pairs[2 * k] = re[k];
        pairs[2 * k + 1] = im[k];
    }
}

template <int Stride> inline void swapPoints(const Points<Stride>& x, int a, int b) noexcept
{
    std::swap(x.r(a), x.r(b));
    std::swap(x.i(a), x.i(b));
}

// Bit reversal over the even indices below n/2: with r the reversal of an even j, the reversals
// of j + 1, j + n/2 and j + n/2 + 1 are r + n/2, r + 1 and r + n/2 + 1, so one reversal places
// four points.
template <int Stride> void bitReverse(const Points<Stride>& x, int order) noexcept
{
    const int n = 1 << order;
    // One or two points are already their own reversal.
    if (n < 4)
        return;
    // Even indices below n/2 number n/4, which at order 12 is exactly the 1024 entries of the
    // table.
    const int half = n / 2;
    // Reversed index of every even j below n/2 at j/2; reversal of j + 2^t is that of j plus
    // n / 2^(t+1).
    std::int32_t reversed[1024];
    reversed[0] = 0;
    // Each round doubles the filled part from the entries before it. For n = 16, t = 1 sets entry
    // 1 to 4, then t = 2 sets entries 2 and 3 to 2 and 6, giving 0, 4, 2, 6 for j = 0, 2, 4, 6.
    for (int t = 1; (1 << t) < half; ++t) {
        const int step = 1 << t;
        for (int j = 0; j < step; j += 2)
            reversed[(j + step) / 2] = reversed[j / 2] + (n >> (t + 1));
    }
    for (int j = 0; j < half; j += 2) {
        const int r = reversed[j / 2];
        // An index with r < j is skipped, since its points were exchanged when r was the loop
        // index and a second swap would undo that. For n = 16, j = 2 and r = 4 swap 2 with 4, 11
        // with 13, 10 with 5 and 3 with 12.
        if (r > j) {
            swapPoints(x, j, r);
            swapPoints(x, j + half + 1, r + half + 1);
            swapPoints(x, j + half, r + 1);
            swapPoints(x, j + 1, r + half);
        } else if (r == j) {
            // Here j and j + n/2 + 1 stay put while j + 1 and j + n/2 trade places, so one swap
            // does it: for n = 16, j = 6 swaps 7 with 14.
            swapPoints(x, j + 1, r + half);
        }
    }
}

} // namespace

// Widest asks the processor again, so it still yields the baseline table where AVX2 is absent. The
// choice is process-wide and applies to calls that load the pointer afterwards.
void dspFftSelectBuild(DspFftBuild which) noexcept
{
    selectedBuild.store(
        which == DspFftBuild::Widest ? widestBuild() : &fftbase::kFftPassesBuild, std::memory_order_relaxed);
}

void dspFftSplitRadixFixed_32s(std::int32_t* re, std::int32_t* im, int order) noexcept
{
    build().passesFixed(re, im, order);
}

void dspFftBitReverseCopy_32s(const std::int32_t* in, std::int32_t* out, int order) noexcept
{
    build().reverseCopy(in, out, order);
}

void dspFftMagnitudes_32s(
    const std::int32_t* values, int count, std::uint32_t* bits, std::uint64_t* sum) noexcept
{
    build().magnitudes(values, count, bits, sum);
}

// Takes the point count n, as the plain store does, whereas the reversing store takes its log2: 64
// points are n = 64 here and order 6 there.
void dspFftLoadPairs_32s(
    const std::int32_t* src, std::int32_t* re, std::int32_t* im, int n, int shift, bool conjugate) noexcept
{
    build().load(src, re, im, n, shift, conjugate);
}

void dspFftStorePairs_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int n, int shift,
    bool conjugate) noexcept
{
    build().store(re, im, dst, n, shift, conjugate);
}

void dspFftSplitRadix_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesSplit(re, im, order, twiddles);
}

void dspFftSplitRadixOrdered_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesSplit(re, im, order, twiddles);
    // Must come after the passes, which leave their output bit-reversed.
    bitReverse(Points<1> { re, im }, order);
}

void dspFftSplitRadixInterleaved_32s(std::int32_t* pairs, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesInterleaved(pairs, order, twiddles);
}

void dspFftBitReverse(std::int32_t* re, std::int32_t* im, int order) noexcept
{
    bitReverse(Points<1> { re, im }, order);
}

void dspFftBitReverseInterleaved(std::int32_t* pairs, int order) noexcept
{
    // With stride 2 and the imaginary base one word on, point 3 is pairs[6] and pairs[7].
    bitReverse(Points<2> { pairs, pairs + 1 }, order);
}

void dspFftReverseStorePairs_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    int shift, bool conjugate) noexcept
{
    build().reverseStore(re, im, dst, order, shift, conjugate);
}

void dspFftSplitRadixStore_32s(std::int32_t* re, std::int32_t* im, std::int32_t* dst, int order,
    const DspFftTwiddles& twiddles, int shift, bool conjugate) noexcept
{
    build().passesStore(re, im, dst, order, twiddles, shift, conjugate);
}

void dspFftSamplesSplitRadixStore_16s32s(const std::int16_t* src, std::int32_t* re, std::int32_t* im,
    std::int32_t* dst, int order, const DspFftTwiddles& twiddles) noexcept
{
    build().samplesPassesStore(src, re, im, dst, order, twiddles);
}

void dspFftScaledSplitRadixStore_32s(const std::int32_t* src, std::int32_t* re, std::int32_t* im,
    std::int32_t* dst, int order, const DspFftTwiddles* twiddles, bool conjugate, int storeBias) noexcept
{
    // The twiddles stay a pointer all the way, because null is a valid choice here and must not be
    // dereferenced.
    build().scaledPassesStore(src, re, im, dst, order, twiddles, conjugate, storeBias);
}

void dspFftRealSplitStore_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    const std::int16_t* c, const std::int16_t* sn, int shift) noexcept
{
    build().realSplitStore(re, im, dst, order, c, sn, shift);
}

void dspFftRealLoadSamples_16s32s(
    const std::int16_t* src, std::int32_t* re, std::int32_t* im, int n, int shift) noexcept
{
    build().realLoadSamples(src, re, im, n, shift);
}

void dspFftRealMergeLoad_32s(const std::int32_t* src, std::int32_t* re, std::int32_t* im, int order,
    int shift, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    build().realMergeLoad(src, re, im, order, shift, c, sn);
}

void dspFftRealInverse16_32s(const std::int32_t* src, std::int32_t* dst, int shift, int storeShift,
    const std::int16_t* c, const std::int16_t* sn) noexcept
{
    build().realInverse16(src, dst, shift, storeShift, c, sn);
}

void dspFftInverseFour_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    build().inverseFour(src, dst);
}

} // namespace dsp
