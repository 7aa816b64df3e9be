// FIR filters on 16-bit samples with Q15 taps and a caller-owned delay line, one sample or a
// vector at a time, plain or with a tap scale F (the output is the Q15 sum x 2^-F).
//
// The delay line holds 2N samples, each stored at i and i + N so that the N most recent lie
// contiguous from i, newest first; the delay index i (0..N-1) is read at entry, moves down by one
// per sample (wrapping from 0 to N - 1) and is written back. A new filter starts with an all-zero
// delay line. Tap scales select the rounding rule: F >= 0 sums 256-tap blocks, -4..-1 groups of 8
// taps, <= -5 one wide total. Every member returns 0; outputs saturate. Without taps (N below
// 1) a one-sample member outputs 0 and a vector member writes nothing; neither touches the
// delay line.
#pragma once

#include <cstdint>

namespace dsp {

int dspFirOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept;
int dspFirOne_16s_InPlace(std::int16_t* sample, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept;
int dspFirOne_16s_Scaled(std::int16_t sample, std::int16_t* output, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept;
int dspFirOne_16s_InPlace_Scaled(std::int16_t* sample, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept;

// Equal to `length` one-sample calls in order; a length of 0 or below changes nothing.
int dspFir_16s(const std::int16_t* source, std::int16_t* destination, int length, const std::int16_t* taps,
    int tapCount, std::int16_t* delayLine, int* delayIndex) noexcept;

// Samples go in pairs through a two-output kernel (an odd last one alone), except for F <= -5;
// for F in -4..-1 a pair's outputs can differ in the last bit from one-sample calls. A length
// below 1 changes nothing.
int dspFir_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* taps, int tapCount, std::int16_t* delayLine, int* delayIndex, int scale) noexcept;
int dspFir_16s_InPlace_Scaled(std::int16_t* samples, int length, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept;

} // namespace dsp
