// Pseudo-random 16-bit values, uniformly distributed or Gaussian, continued from call to call
// through caller-owned states.
//
// The source behind both combines a subtract-with-borrow generator (three lag words and a borrow,
// modulus 2^32 - 18) with a linear congruential mixer; seeds spread through a second congruence.
// The Gaussian generator draws pairs by the polar method, with its logarithm and square root
// from tables. Every member returns 0; the generators return at once for a length of 0 or below.
#pragma once

#include <cstdint>

namespace dsp {

struct DspUniformRandState {
    std::int32_t high;
    std::int32_t low;
    std::int32_t mix; // the mixing congruence's value
    std::int32_t thirdLag; // seeded, not read by the generator
    std::int32_t lag0; // newest lag word
    std::int32_t lag1;
    std::int32_t lag2;
    std::int32_t borrow;
    std::int32_t thirdSeed; // not read by the generator
    std::int32_t wordCount; // 32, not read by the generator
};

struct DspGaussRandState {
    std::int32_t pairPending; // 1 while the held value of a drawn pair waits to be stored
    std::int32_t mix;
    std::int32_t borrow;
    std::int32_t lag0;
    std::int32_t lag1;
    std::int32_t lag2;
    std::int16_t mean;
    std::int16_t deviation;
    std::int16_t held;
    std::int32_t secondSeed; // not read by the generator
};

int dspUniformRandStateSize_16s(int* size) noexcept;
// Values low..high-1 (for low = high, 0 and -1), repeatable from the seed.
int dspUniformRandInit_16s(
    DspUniformRandState* state, std::int16_t low, std::int16_t high, std::int16_t seed) noexcept;
int dspUniformRand_16s(std::int16_t* destination, int length, DspUniformRandState* state) noexcept;

int dspGaussRandStateSize_16s(int* size) noexcept;
int dspGaussRandInit_16s(
    DspGaussRandState* state, std::int16_t mean, std::int16_t deviation, std::int32_t seed) noexcept;
// Values outside the 16-bit range are drawn again, never clipped.
int dspGaussRand_16s(std::int16_t* destination, int length, DspGaussRandState* state) noexcept;

} // namespace dsp
