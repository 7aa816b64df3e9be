// FFTs of any power-of-two length up to 4096 points on interleaved data, with twiddles from
// caller-owned setup records. Forward members take 16-bit input and do not scale (the 16-bit range
// is the headroom of the 32-bit passes); inverse members take 32-bit input, normalise it by the
// block maximum (a shift rounded half up, so that the steps it drops do not gather in sample 0)
// and scale by 1/N. The transform runs in the destination; source and destination
// must not overlap. Every member returns 0, or kDspBadArgument with nothing written for an order
// outside its range (0..12 complex, 1..12 real), a null array or record, or a record filled for
// another order (the real members: a complex record not filled for order - 1).
#pragma once

#include <cstdint>

namespace dsp {

// Complex FFT of n = 2^order points: the split-radix twiddles (n/8 - 1 entries each).
struct DspFftSpec {
    std::int32_t twiddleCount;
    std::int16_t* twiddleCos;
    std::int16_t* twiddleSin;
    std::int16_t* twiddleCos3;
    std::int16_t* twiddleSin3;
};

// Real FFT of N = 2^order samples: the split and merge factors (n = N/2 entries each).
struct DspRealFftSpec {
    std::int32_t halfLength;
    std::int16_t* splitCos;
    std::int16_t* splitSin;
};

int dspFftInitSpec(DspFftSpec* setup, int order) noexcept;
int dspRealFftInitSpec(DspRealFftSpec* setup, int order) noexcept;

// n pairs 16s -> n pairs 32s, X[k] = sum x[t] e^(-2 pi i t k / n).
int dspFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept;
// n pairs 32s -> n pairs 32s, x[t] = (1/n) sum X[k] e^(2 pi i t k / n).
int dspFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept;
// N samples -> N/2 + 1 pairs, unscaled; the complex record is built for order - 1.
int dspRealFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order,
    const DspRealFftSpec* realSpec, const DspFftSpec* complexSpec) noexcept;
// N/2 + 1 pairs -> N samples, x[t] = (1/N) sum over all N bins; the complex record is built for
// order - 1.
int dspRealFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept;

} // namespace dsp
