// The passes of the split-radix kernel on separate real and imaginary arrays (order 1..12) and the
// normalisation steps around them, built
// once for processors with 256-bit integer vectors and once for the baseline instruction set.
// Both builds give the same results; DspFftKernel chooses between them.
#pragma once

#include "reader/dsp/fft/DspFftTables.h"

#include <cstdint>

namespace dsp {

namespace fftwide {
void dspFftPasses(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;
void dspFftPassesFixed(std::int32_t* re, std::int32_t* im, int order) noexcept;
void dspFftReverseCopy(const std::int32_t* in, std::int32_t* out, int order) noexcept;
void dspFftMagnitudes(
    const std::int32_t* values, int count, std::uint32_t* bits, std::uint64_t* sum) noexcept;
void dspFftLoadPairs(
    const std::int32_t* src, std::int32_t* re, std::int32_t* im, int n, int shift, bool conjugate) noexcept;
void dspFftStorePairs(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int n, int shift,
    bool conjugate) noexcept;
void dspFftReverseStorePairs(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    int shift, bool conjugate) noexcept;
void dspFftPassesStore(std::int32_t* re, std::int32_t* im, std::int32_t* dst, int order,
    const DspFftTwiddles& twiddles, int shift, bool conjugate) noexcept;
void dspFftSamplesPassesStore(const std::int16_t* src, std::int32_t* re, std::int32_t* im, std::int32_t* dst,
    int order, const DspFftTwiddles& twiddles) noexcept;
void dspFftScaledPassesStore(const std::int32_t* src, std::int32_t* re, std::int32_t* im, std::int32_t* dst,
    int order, const DspFftTwiddles* twiddles, bool conjugate, int storeBias) noexcept;
void dspFftRealSplitStore(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    const std::int16_t* c, const std::int16_t* sn, int shift) noexcept;
void dspFftRealLoadSamples(
    const std::int16_t* src, std::int32_t* re, std::int32_t* im, int n, int shift) noexcept;
void dspFftRealMergeLoad(const std::int32_t* src, std::int32_t* re, std::int32_t* im, int order, int shift,
    const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspFftRealInverse16(const std::int32_t* src, std::int32_t* dst, int shift, int storeShift,
    const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspFftInverseFour(const std::int32_t* src, std::int32_t* dst) noexcept;
} // namespace fftwide

namespace fftbase {
void dspFftPasses(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;
void dspFftPassesFixed(std::int32_t* re, std::int32_t* im, int order) noexcept;
void dspFftReverseCopy(const std::int32_t* in, std::int32_t* out, int order) noexcept;
void dspFftMagnitudes(
    const std::int32_t* values, int count, std::uint32_t* bits, std::uint64_t* sum) noexcept;
void dspFftLoadPairs(
    const std::int32_t* src, std::int32_t* re, std::int32_t* im, int n, int shift, bool conjugate) noexcept;
void dspFftStorePairs(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int n, int shift,
    bool conjugate) noexcept;
void dspFftReverseStorePairs(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    int shift, bool conjugate) noexcept;
void dspFftPassesStore(std::int32_t* re, std::int32_t* im, std::int32_t* dst, int order,
    const DspFftTwiddles& twiddles, int shift, bool conjugate) noexcept;
void dspFftSamplesPassesStore(const std::int16_t* src, std::int32_t* re, std::int32_t* im, std::int32_t* dst,
    int order, const DspFftTwiddles& twiddles) noexcept;
void dspFftScaledPassesStore(const std::int32_t* src, std::int32_t* re, std::int32_t* im, std::int32_t* dst,
    int order, const DspFftTwiddles* twiddles, bool conjugate, int storeBias) noexcept;
void dspFftRealSplitStore(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    const std::int16_t* c, const std::int16_t* sn, int shift) noexcept;
void dspFftRealLoadSamples(
    const std::int16_t* src, std::int32_t* re, std::int32_t* im, int n, int shift) noexcept;
void dspFftRealMergeLoad(const std::int32_t* src, std::int32_t* re, std::int32_t* im, int order, int shift,
    const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspFftRealInverse16(const std::int32_t* src, std::int32_t* dst, int shift, int storeShift,
    const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspFftInverseFour(const std::int32_t* src, std::int32_t* dst) noexcept;
} // namespace fftbase

} // namespace dsp
