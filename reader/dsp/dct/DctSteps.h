// The steps that the cosine transforms of every length share, over a 64-bit work array of
// 2^order elements. The work values are 64 bits wide because full-scale input of alternating
// sign needs 33 bits in the forward butterflies (wherever 32 bits would not wrap, the forward
// results are the same as with 32-bit values), and the inverse keeps 30 significant bits.
#pragma once

#include <cstdint>

namespace dsp::detail {

using DctWork = std::int64_t;

// (value x factor + 2^29) >> 30 exactly for any value below 2^62 in magnitude: the value is
// split into its high part and its low 32 bits, v f = (hi f) 2^32 + lo f, and the first term is a
// whole multiple of 2^30, so each product fits 64 bits and the rounding is unchanged.
inline DctWork weighWide(DctWork value, std::int32_t factor) noexcept
{
    const DctWork high = value >> 32;
    const auto low = static_cast<DctWork>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU);
    return high * factor * 4 + ((low * factor + (DctWork { 1 } << 29)) >> 30);
}

// Exchanges every element with the one at the order-bit reversal of its index (order >= 2).
void dspDctBitReverse(DctWork* work, int order) noexcept;

// Loads the samples shifted left by 15 - order, ordered for the forward passes. Full reversal,
// then reversal within each half, then the second half backwards leaves the even samples in
// order in the first half and the odd ones backwards in the second: sample 2k ends at k and
// sample 2k + 1 at N - 1 - k, and that is the one move made here.
void dspDctPermuteInput(DctWork* work, const std::int16_t* source, int order) noexcept;

// The inverse of that order: stores finish(work[k]) at 2k and finish(work[N - 1 - k]) at 2k + 1.
template <typename Finish>
void dspDctPermuteOutput(const DctWork* work, std::int32_t* destination, int order, Finish finish) noexcept
{
    const int n = 1 << order;
    for (int k = 0; k < n / 2; ++k) {
        destination[2 * k] = finish(work[k]);
        destination[2 * k + 1] = finish(work[n - 1 - k]);
    }
}

// The output of the inverse: each value multiplied by sqrt(2) when `rootTwo` (lengths 256 and
// 1024), then by 2^-undo (rounded, halves up; a left shift when undo < 0), saturated, and stored
// in the order dspDctPermuteOutput gives. `vector` picks the vector form where there is one; it
// gives the same values.
void dspDctFinishInv(
    const DctWork* work, std::int32_t* destination, int order, bool rootTwo, int undo, bool vector) noexcept;

// The forward passes for L = N, N/2, ..., 2: sums above, cosine-weighted differences below.
// `vector` picks the vector passes where there are some; they give the same values.
void dspDctButterfliesFwd(DctWork* work, int order, bool vector) noexcept;

// Reads the pre-subtracted block in order-bit reversed order into `work`, multiplying each value
// by 2^shift (rounding, halves up, when shift < 0), and runs the first two inverse passes
// (L = 2 and 4) on it. `block` and `work` are different arrays of 2^order elements. `vector`
// picks the vector form, which gives the same values.
void dspDctLoadInv(const DctWork* block, DctWork* work, int order, int shift, bool vector) noexcept;

// The remaining inverse passes, L = 8, 16, ..., N; the last floor(order / 2) passes halve,
// rounding. The products are exact beyond 64 bits, so values normalised to 30 significant bits
// pass through unharmed. `vector` picks the vector passes (see DctVectorPasses.h), which give
// the same values.
void dspDctButterfliesInv(DctWork* work, int order, bool vector) noexcept;

// Halves every element but the first and takes the running differences of the forward
// transform's output blocks (`vector` as above).
void dspDctPostAdd(DctWork* work, int order, bool vector) noexcept;

// The inverse's running differences from the top down, then the first element doubled.
void dspDctPreSubtract(DctWork* work, int order, bool vector) noexcept;

} // namespace dsp::detail
