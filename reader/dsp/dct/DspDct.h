// Orthonormal discrete cosine transforms of the fixed lengths 128, 256, 512 and 1024: forward
// (type II) from 16-bit samples to 32-bit coefficients, within one unit of the exact rounded
// value, and inverse (type III) from any 32-bit coefficients to 32-bit samples. The inverse is
// within one unit while every coefficient's magnitude is below 2^30 / N (2^23 at 128 points down
// to 2^20 at 1024); above that its error grows with the coefficients, staying within 2^-16 of the
// largest magnitude, and results beyond 32 bits saturate. Source and destination must not
// overlap; every member returns 0.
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
