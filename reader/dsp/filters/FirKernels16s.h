// The kernels of the FIR family beyond the plain one- and two-output dot products: scaled
// outputs by each accumulation rule and the several-output kernels of the vector filters. Every
// window is contiguous, newest sample first.
#pragma once

#include <cstdint>

namespace dsp {

// One output, tap scale F >= 0: the output is the Q15 sum x 2^-F.
std::int16_t firDotProductScaled16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept;
// One output, tap scale -4..-1 (groups of 8 taps).
std::int16_t firDotProductScaledMid16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept;
// One output, tap scale <= -5 (one wide total).
std::int16_t firDotProductScaledWide16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept;

// Four adjacent outputs, tap scale 0: outputs[m] over window + m (outputs[0] the newest).
void firDotProductQuad16s(
    std::int16_t outputs[4], const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept;

// Two adjacent outputs, older first: outputs[0] over window + 1, outputs[1] over window. Tap
// scale F >= 0.
void firDotProductPairScaled16s(std::int16_t outputs[2], const std::int16_t* taps, const std::int16_t* window,
    int tapCount, int scale) noexcept;
// As above for tap scales -4..-1; the remainder below a group of 8 taps is summed like a group,
// which can differ from the one-output rule in the last bit for 3, 5, 6 or 7 remaining taps.
void firDotProductPairScaledMid16s(std::int16_t outputs[2], const std::int16_t* taps,
    const std::int16_t* window, int tapCount, int scale) noexcept;

} // namespace dsp
