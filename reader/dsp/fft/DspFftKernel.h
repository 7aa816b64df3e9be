// The split-radix complex FFT that every transform of the library runs: forward
// (e^(-2 pi i t k / n)), unscaled, in place, with 32-bit wrapping sums and Q14 twiddles whose
// products are 64-bit and rounded as (s + 8192) >> 14.
#pragma once

#include "reader/dsp/fft/DspFftTables.h"

#include <cstdint>

namespace dsp {

// The passes are built twice with the same results: for processors with 256-bit integer vectors
// and for the baseline instruction set. The widest build the processor runs is used unless the
// baseline one is selected (tests run both).
enum class DspFftBuild { Widest, Baseline };
void dspFftSelectBuild(DspFftBuild build) noexcept;

// The passes of a 2^order-point transform (order 1..12) on separate real and imaginary arrays;
// the result is left in bit-reversed order. The twiddles are those of n = 2^order points.
void dspFftSplitRadix_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;

// The same passes followed by the bit-reversal permutation: the result in natural order.
void dspFftSplitRadixOrdered_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;

// The same passes with the twiddles of the fixed-length members (tables::fftFixedTwiddles), for
// order 1..10.
void dspFftSplitRadixFixed_32s(std::int32_t* re, std::int32_t* im, int order) noexcept;

// The same passes on interleaved pairs (re at 2k, im at 2k + 1), left in bit-reversed order.
void dspFftSplitRadixInterleaved_32s(std::int32_t* pairs, int order, const DspFftTwiddles& twiddles) noexcept;

// Bit-reversal permutation of both arrays of 2^order points (order up to 12), building the
// reversed indices in a stack table as it goes.
void dspFftBitReverse(std::int32_t* re, std::int32_t* im, int order) noexcept;

// The same permutation of one array of 2^order values (order up to 12) into another:
// out[reversal of k] = in[k].
void dspFftBitReverseCopy_32s(const std::int32_t* in, std::int32_t* out, int order) noexcept;

// The same permutation of 2^order interleaved pairs.
void dspFftBitReverseInterleaved(std::int32_t* pairs, int order) noexcept;

// The steps around the passes, in the build the passes use. The OR and the sum of the magnitudes
// of count values; n pairs into split arrays, each value (the imaginary part negated first when
// conjugate) shifted right arithmetically by shift >= 0, else left, kept to 32 bits; and split
// arrays back into pairs, each value (likewise) x 2^-shift, rounded half up when shift > 0 and
// saturated into 32 bits.
void dspFftMagnitudes_32s(
    const std::int32_t* values, int count, std::uint32_t* bits, std::uint64_t* sum) noexcept;
void dspFftLoadPairs_32s(
    const std::int32_t* src, std::int32_t* re, std::int32_t* im, int n, int shift, bool conjugate) noexcept;
void dspFftStorePairs_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int n, int shift,
    bool conjugate) noexcept;
// The store of 2^order split values in bit-reversed order: pair r takes re[k] and im[k] where r
// is the reversal of k, as dspFftBitReverseCopy_32s and then dspFftStorePairs_32s would.
void dspFftReverseStorePairs_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    int shift, bool conjugate) noexcept;
// The passes and that store in one; re and im are left undefined.
void dspFftSplitRadixStore_32s(std::int32_t* re, std::int32_t* im, std::int32_t* dst, int order,
    const DspFftTwiddles& twiddles, int shift, bool conjugate) noexcept;
// 2^order 16-bit pairs through the passes into 32-bit pairs in natural order, unscaled; re and im
// are scratch likewise.
void dspFftSamplesSplitRadixStore_16s32s(const std::int16_t* src, std::int32_t* re, std::int32_t* im,
    std::int32_t* dst, int order, const DspFftTwiddles& twiddles) noexcept;
// The block-floating transform of 2^order pairs: the block's shift e (dspBlockShift of
// DspBlockFloat.h over log2 of the point count, spread 1; a block of zeros gives zeros), then
// the load of dspFftLoadPairs_32s with shift e (conjugated when conjugate), the passes (of the
// twiddles, or of the fixed-length members' where twiddles is null) and that store with shift
// storeBias - e (conjugated likewise) in one; re and im are scratch of 2^order values each.
void dspFftScaledSplitRadixStore_32s(const std::int32_t* src, std::int32_t* re, std::int32_t* im,
    std::int32_t* dst, int order, const DspFftTwiddles* twiddles, bool conjugate, int storeBias) noexcept;
// That inverse of 4 pairs with the store bias 2.
void dspFftInverseFour_32s(const std::int32_t* src, std::int32_t* dst) noexcept;

// The real FFT's steps after the passes of 2^order points (order 4..11) left in bit-reversed
// order: the reversal, the split (dspRealFftSplit), bin 0 = (re + im, 0) and bin n =
// (re - im, 0) from the packed bin 0, and the 2^order + 1 bins stored as pairs, each value
// x 2^-shift rounded half up (shift >= 0). The sums and differences of bins k and 2^order - k,
// and the values stored plus the rounding half, must stay inside 32 bits, as they do for the
// transform of 16-bit samples scaled by at most 2^16 / N (N = 2^(order + 1)).
void dspFftRealSplitStore_32s(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    const std::int16_t* c, const std::int16_t* sn, int shift) noexcept;
// n pairs of 16-bit samples into split arrays, each value x 2^shift (shift 0..14).
void dspFftRealLoadSamples_16s32s(
    const std::int16_t* src, std::int32_t* re, std::int32_t* im, int n, int shift) noexcept;
// The real FFT's steps before the inverse passes of 2^order points (order 4..11) from the
// 2^order + 1 pairs of a half spectrum: each value shifted right arithmetically by shift >= 0,
// else left (as dspFftLoadPairs_32s), bins 1 .. 2^order - 1 merged (dspRealFftMerge) and stored
// with their imaginary parts negated. Bin 0 is the caller's. The shifted values' magnitudes
// must sum to less than 2^29, as the block shift of a half spectrum leaves them.
void dspFftRealMergeLoad_32s(const std::int32_t* src, std::int32_t* re, std::int32_t* im, int order,
    int shift, const std::int16_t* c, const std::int16_t* sn) noexcept;
// The real inverse of 16 samples from the 9 pairs of a half spectrum after the block shift: the
// load (shift), merge and conjugate of dspFftRealMergeLoad_32s, bin 0 from the 64-bit sum and
// difference of bins 0 and 8 shifted alike, the passes of 8 points, and the transform stored as
// dspFftReverseStorePairs_32s (order 3, storeShift, conjugated) stores it.
void dspFftRealInverse16_32s(const std::int32_t* src, std::int32_t* dst, int shift, int storeShift,
    const std::int16_t* c, const std::int16_t* sn) noexcept;

} // namespace dsp
