// Cosine of a 32-bit phase (2^32 per turn) in Q30, from the quarter-turn table and a fourth-order
// Taylor step; within two units of 2^30 cos(2 pi p / 2^32).
#pragma once

#include <cstdint>

namespace dsp {

std::int32_t dspCosPhase(std::uint32_t phase) noexcept;

} // namespace dsp
