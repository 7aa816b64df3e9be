// Up- and down-sampling of 16-bit arrays by an integer factor, with a phase carried from one
// block to the next.
#pragma once

#include <cstdint>

namespace dsp {

// Writes `*phase` zeros, then every source element followed by factor - 1 zeros
// (*phase + length x factor elements), and sets the phase to 0. Returns 0; a length or factor
// below 1 writes nothing and keeps the phase; a negative phase counts as 0.
int dspUpsample_16s(const std::int16_t* source, int length, std::int32_t* phase, std::int16_t* destination,
    int factor) noexcept;

// Writes source[p], source[p + factor], ... below the length (p the phase on entry) and leaves in
// the phase the offset of the next element to keep in the following block; a phase at or past the
// length only moves the phase back by the length. Returns 0; a length or factor below 1 writes
// nothing and keeps the phase; a negative phase counts as 0.
int dspDownsample_16s(const std::int16_t* source, int length, std::int32_t* phase, std::int16_t* destination,
    int factor) noexcept;

} // namespace dsp
