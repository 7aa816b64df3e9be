// Counting the bits of a 32-bit colour mask, as the converters of masked (bit-field) pixels need.
#pragma once

#include <cstdint>

// The number of set bits of `mask`.
int bitCount32(std::uint32_t mask) noexcept;
// The position of the lowest set bit of `mask` (0 for bit 0), −1 when no bit is set.
int lowestBit32(std::uint32_t mask) noexcept;
