// Recursive (IIR) filters on 16-bit samples: a cascade of second-order sections and one
// direct-form section of any order N, one sample or a vector at a time.
//
// Biquad coefficients are 6 values per section: b0, b1, b2, shift, a1, a2 (integers scaled by
// 2^shift, shift 0..31; the a values are subtracted); the state is two 32-bit words per section.
// Direct-form coefficients are b0..bN, shift, a1..aN (2N + 2 values); the state is N 32-bit
// words. A new filter starts with a zero state. Every sum and product is 32-bit and wraps; only
// the final output is saturated, values passed on and fed back are not. Every member returns 0;
// a vector length of 0 or below writes nothing. With no sections, or an order below 1, the output
// is the input.
#pragma once

#include <cstdint>

namespace dsp {

int dspIirBiquadOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* coefficients,
    int sectionCount, std::int32_t* state) noexcept;
int dspIirBiquadOne_16s_InPlace(
    std::int16_t* sample, const std::int16_t* coefficients, int sectionCount, std::int32_t* state) noexcept;
int dspIirBiquad_16s(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* coefficients, int sectionCount, std::int32_t* state) noexcept;
int dspIirBiquad_16s_InPlace(std::int16_t* samples, int length, const std::int16_t* coefficients,
    int sectionCount, std::int32_t* state) noexcept;

int dspIirOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* coefficients, int order,
    std::int32_t* state) noexcept;
int dspIirOne_16s_InPlace(
    std::int16_t* sample, const std::int16_t* coefficients, int order, std::int32_t* state) noexcept;
int dspIir_16s(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* coefficients, int order, std::int32_t* state) noexcept;
int dspIir_16s_InPlace(std::int16_t* samples, int length, const std::int16_t* coefficients, int order,
    std::int32_t* state) noexcept;

} // namespace dsp
