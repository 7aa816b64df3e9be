#include "reader/dsp/generators/ToneGenerator16s.h"

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/generators/CosPhase.h"
#include "reader/dsp/generators/GeneratorTables.h"

namespace dsp {

namespace {

// 2^32 / pi: Q15 radians times this, shifted right by 32, is the phase in 2^16 per turn.
constexpr std::int64_t kTurnsPerRadian = 1367130551;

std::uint32_t phaseUnits(std::int32_t phase, int shift) noexcept
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>((phase * kTurnsPerRadian) >> shift));
}

} // namespace

int dspToneStateSize_16s(int* size) noexcept
{
    *size = static_cast<int>(sizeof(DspToneState));
    return 0;
}

int dspToneInit_16s(
    DspToneState* state, std::int16_t magnitude, std::int32_t frequency, std::int32_t phase) noexcept
{
    const std::uint32_t step = static_cast<std::uint32_t>(frequency) << 17;
    // The phasor starts one step back: the first generated sample turns it to the start phase.
    const std::uint32_t start = phaseUnits(phase, 16) - step;
    state->real
        = static_cast<std::int32_t>((static_cast<std::int64_t>(dspCosPhase(start)) * magnitude) >> 15);
    state->imaginary = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(dspCosPhase(0x40000000u - start)) * magnitude) >> 15);
    state->stepCos = dspCosPhase(step);
    state->stepSin = dspCosPhase(0x40000000u - step);
    return 0;
}

int dspToneGenerate_16s(std::int16_t* destination, int length, DspToneState* state) noexcept
{
    if (length <= 0)
        return 0;
    const std::int64_t c = state->stepCos;
    const std::int64_t s = state->stepSin;
    std::int64_t re = state->real;
    std::int64_t im = state->imaginary;
    for (int n = 0; n < length; ++n) {
        const std::int64_t nextRe = (c * re - s * im) >> 30;
        const std::int64_t nextIm = (s * re + c * im) >> 30;
        re = nextRe;
        im = nextIm;
        destination[n] = saturate16((re + 16384) >> 15);
    }
    state->real = static_cast<std::int32_t>(re);
    state->imaginary = static_cast<std::int32_t>(im);
    return 0;
}

int dspTone_16s(std::int16_t* destination, int length, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase) noexcept
{
    if (length <= 0)
        return 0;
    std::uint32_t k = phaseUnits(phase, 32) & 0xffffu;
    const std::uint32_t step = (2u * static_cast<std::uint32_t>(frequency)) & 0xffffu;
    for (int n = 0; n < length; ++n) {
        const std::uint32_t h = k <= 32768 ? k : 65536 - k;
        const std::uint32_t q = h <= 16384 ? h : 32768 - h;
        const std::uint32_t i = q >> 7;
        const std::int64_t c0 = tables::cosQuarterTable[i];
        std::int64_t c = c0 + (((tables::cosQuarterTable[i + 1] - c0) * (q & 127)) >> 7);
        // Straight interpolation runs below the arc; the sine at the table point corrects it,
        // downwards in the first quarter of each half turn and upwards in the second.
        const std::int64_t s = tables::cosQuarterTable[128 - i];
        const std::int64_t correction = (s >> 16) + (s >> 14);
        const std::uint32_t withinHalf = k > 32768 ? k - 32768 : k;
        c += withinHalf <= 16384 ? -correction : correction;
        const std::int64_t value = (c * magnitude + (std::int64_t { 1 } << 29)) >> 30;
        destination[n] = saturate16(h > 16384 ? -value : value);
        k = (k + step) & 0xffffu;
    }
    return 0;
}

} // namespace dsp
