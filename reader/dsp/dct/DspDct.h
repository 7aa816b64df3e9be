// Orthonormal discrete cosine transforms of the fixed lengths 128, 256, 512 and 1024: forward
// (type II) from 16-bit samples to 32-bit coefficients, within one unit of the exact rounded
// value, and inverse (type III) from 32-bit coefficients to 32-bit samples, within about one unit
// (results beyond 32 bits saturate). Source and destination must not overlap; every member
// returns 0.
#pragma once

#include <cstdint>

namespace dsp {

int dspDctFwd128_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept;
int dspDctFwd256_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept;
int dspDctFwd512_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept;
int dspDctFwd1024_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept;

int dspDctInv128_32s(const std::int32_t* source, std::int32_t* destination) noexcept;
int dspDctInv256_32s(const std::int32_t* source, std::int32_t* destination) noexcept;
int dspDctInv512_32s(const std::int32_t* source, std::int32_t* destination) noexcept;
int dspDctInv1024_32s(const std::int32_t* source, std::int32_t* destination) noexcept;

} // namespace dsp
