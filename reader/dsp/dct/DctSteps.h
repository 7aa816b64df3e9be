// The steps that the cosine transforms of every length share, over a 64-bit work array of
// 2^order elements. The work values are 64 bits wide because full-scale input of alternating
// sign needs 33 bits in the butterflies; wherever 32 bits would not wrap the results are the
// same.
#pragma once

#include <cstdint>

namespace dsp::detail {

using DctWork = std::int64_t;

// Exchanges every element with the one at the order-bit reversal of its index (order >= 2).
void dspDctBitReverse(DctWork* work, int order) noexcept;

// Orders the samples for the forward passes: full reversal, reversal within each half, then the
// second half backwards.
void dspDctPermuteInput(DctWork* work, int order) noexcept;

// The inverse of dspDctPermuteInput.
void dspDctPermuteOutput(DctWork* work, int order) noexcept;

// The forward passes for L = N, N/2, ..., 2: sums above, cosine-weighted differences below.
void dspDctButterfliesFwd(DctWork* work, int order) noexcept;

// The inverse passes for L = 2, 4, ..., N; the last floor(order / 2) passes halve, rounding. The
// products are 128-bit, so values normalised to 30 significant bits pass through unharmed.
void dspDctButterfliesInv(DctWork* work, int order) noexcept;

// Halves every element but the first and takes the running differences of the forward
// transform's output blocks.
void dspDctPostAdd(DctWork* work, int order) noexcept;

// The inverse's running differences from the top down, then the first element doubled.
void dspDctPreSubtract(DctWork* work, int order) noexcept;

} // namespace dsp::detail
