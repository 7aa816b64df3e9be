/*
 * Filters 16-bit samples recursively in transposed direct form II, with wrapping 32-bit
 * arithmetic. The biquad members go through biquadSection, once per section, and the direct-form
 * members through directSample. The filter's only memory is the caller's state array, which every
 * processed sample updates, so samples must arrive in time order. A signal may be cut into calls
 * of any length as long as the same state is passed on.
 */
#include "reader/dsp/filters/IirFilter16s.h"

#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

namespace {

// x >> shift, arithmetic; a shift outside 0..31 is kept in range rather than undefined.
std::int32_t shiftDown(std::int32_t value, int shift) noexcept
{
    // The mask takes the count modulo 32: 33 shifts by 1 and -1 shifts by 31.
    return value >> (shift & 31);
}

// One biquad section on v (a 32-bit value); returns its y, updates d0 and d1.
std::int32_t biquadSection(std::int32_t v, const std::int16_t* c, std::int32_t* d) noexcept
{
    // The state words stay at the coefficients' scale, so fraction bits dropped from y are still
    // fed back. With b0 = 1, shift = 1, a1 = -1 and the rest 0, an input of 8 on a zero state
    // gives t = 8, y = 4 and d[0] = 4; a following 0 gives y = 2.
    const std::int32_t t = wrapAdd32(d[0], wrapMul32(c[0], v));
    const std::int32_t y = shiftDown(t, c[3]);
    // d[0] takes the old d[1], so it must be updated before d[1] is overwritten.
    d[0] = wrapSub32(wrapAdd32(d[1], wrapMul32(c[1], v)), wrapMul32(c[4], y));
    d[1] = wrapSub32(wrapMul32(c[2], v), wrapMul32(c[5], y));
    return y;
}

std::int16_t biquadSample(
    std::int16_t sample, const std::int16_t* coefficients, int sectionCount, std::int32_t* state) noexcept
{
    std::int32_t v = sample;
    for (int s = 0; s < sectionCount; ++s)
        v = biquadSection(v, coefficients + 6 * s, state + 2 * s);
    return saturate16(v);
}

std::int16_t directSample(std::int16_t sample, const std::int16_t* c, int order, std::int32_t* d) noexcept
{
    // Besides passing the sample through, this keeps d[order - 1] below from indexing in front of
    // the state.
    if (order < 1)
        return sample;
    const std::int32_t x = sample;
    // For order 2 this puts the shift at c[3] and a1, a2 at c[4], c[5], the same layout as one
    // biquad section.
    const std::int16_t* a = c + order + 1; // a[0] is the shift, a[k] is ak
    const std::int32_t y = shiftDown(wrapAdd32(d[0], wrapMul32(c[0], x)), a[0]);
    // Ascending k reads each d[k] before the next pass replaces it. For order 1 the loop is
    // skipped and only d[0] is written.
    for (int k = 1; k < order; ++k)
        d[k - 1] = wrapSub32(wrapAdd32(d[k], wrapMul32(c[k], x)), wrapMul32(a[k], y));
    d[order - 1] = wrapSub32(wrapMul32(c[order], x), wrapMul32(a[order], y));
    return saturate16(y);
}

} // namespace

int dspIirBiquadOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* coefficients,
    int sectionCount, std::int32_t* state) noexcept
{
    *output = biquadSample(sample, coefficients, sectionCount, state);
    return 0;
}

int dspIirBiquadOne_16s_InPlace(
    std::int16_t* sample, const std::int16_t* coefficients, int sectionCount, std::int32_t* state) noexcept
{
    *sample = biquadSample(*sample, coefficients, sectionCount, state);
    return 0;
}

int dspIirBiquad_16s(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* coefficients, int sectionCount, std::int32_t* state) noexcept
{
    if (length <= 0)
        return 0;
    if (sectionCount <= 0) {
        for (int n = 0; n < length; ++n)
            destination[n] = source[n];
        return 0;
    }
    // Two samples pass a section together so that its coefficients are read once per pair; the
    // values between sections stay 32-bit and are kept for the pair only.
    int n = 0;
    for (; n + 1 < length; n += 2) {
        // Both inputs are read before either output is stored, which lets source and destination
        // be the same array.
        std::int32_t v0 = source[n];
        std::int32_t v1 = source[n + 1];
        for (int s = 0; s < sectionCount; ++s) {
            // v0 must go first, because v1 needs the state v0 leaves in this section. Sections
            // share no state, so the results equal those of one sample at a time.
            v0 = biquadSection(v0, coefficients + 6 * s, state + 2 * s);
            v1 = biquadSection(v1, coefficients + 6 * s, state + 2 * s);
        }
        destination[n] = saturate16(v0);
        destination[n + 1] = saturate16(v1);
    }
    // An odd length leaves one sample: for length 5 the pairs are 0-1 and 2-3, and sample 4 is
    // filtered here.
    if (n < length)
        destination[n] = biquadSample(source[n], coefficients, sectionCount, state);
    return 0;
}

int dspIirBiquad_16s_InPlace(std::int16_t* samples, int length, const std::int16_t* coefficients,
    int sectionCount, std::int32_t* state) noexcept
{
    return dspIirBiquad_16s(samples, samples, length, coefficients, sectionCount, state);
}

int dspIirOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* coefficients, int order,
    std::int32_t* state) noexcept
{
    *output = directSample(sample, coefficients, order, state);
    return 0;
}

int dspIirOne_16s_InPlace(
    std::int16_t* sample, const std::int16_t* coefficients, int order, std::int32_t* state) noexcept
{
    *sample = directSample(*sample, coefficients, order, state);
    return 0;
}

int dspIir_16s(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* coefficients, int order, std::int32_t* state) noexcept
{
    for (int n = 0; n < length; ++n)
        destination[n] = directSample(source[n], coefficients, order, state);
    return 0;
}

int dspIir_16s_InPlace(std::int16_t* samples, int length, const std::int16_t* coefficients, int order,
    std::int32_t* state) noexcept
{
    return dspIir_16s(samples, samples, length, coefficients, order, state);
}

} // namespace dsp
