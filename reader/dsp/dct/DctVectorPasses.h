// Cosine-transform steps in 256-bit vector form, for processors that have the
// instructions (tested when called). They give the same values as the plain passes.
#pragma once

#include "reader/dsp/dct/DctSteps.h"

namespace dsp::detail {

// Whether this processor runs the vector passes.
bool dctVectorPasses() noexcept;

// The bit-reversed, normalising load with the first two passes, as dspDctLoadInv does it.
void dctLoadInvVector(const DctWork* block, DctWork* work, int order, int shift) noexcept;

// The output finish of the inverse, as dspDctFinishInv does it, for undo shifts of 1 to 31.
void dctFinishInvVector(
    const DctWork* work, std::int32_t* destination, int order, bool rootTwo, int undo) noexcept;

// The forward pass of length L (L >= 8), as dspDctButterfliesFwd does it.
void dctPassFwdVector(DctWork* work, int n, int length) noexcept;

// The forward running differences over blocks of G elements (G >= 4), as dspDctPostAdd takes them.
void dctPostAddVector(DctWork* work, int order, int group) noexcept;

// The pre-subtractions at one distance D (D >= 8), as dspDctPreSubtract does them.
void dctPreSubtractVector(DctWork* work, int n, int distance) noexcept;

// The pass of length L (L >= 8) alone, and the passes of lengths L and 2L together, as the plain
// passes do them. Only to be called when dctVectorPasses() holds.
void dctPassInvVector(DctWork* work, int n, int length, bool halving) noexcept;
void dctPassPairInvVector(DctWork* work, int n, int length, bool halvingFirst, bool halvingSecond) noexcept;

} // namespace dsp::detail
