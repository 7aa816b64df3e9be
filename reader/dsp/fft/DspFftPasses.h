// The passes of the split-radix kernel on separate real and imaginary arrays (order 1..12) and the
// normalisation steps around them, built
// once for processors with 256-bit integer vectors and once for the baseline instruction set.
// Both builds give the same results; DspFftKernel chooses between them.
#pragma once

#include "reader/dsp/fft/DspFftTables.h"

#include <cstdint>

namespace dsp {

// The entry points of one build: the passes (split arrays, the fixed members' factors, the
// fused load, passes and store of each member kind) and the steps around them; see
// DspFftKernel.h for what each does.
struct DspFftPassesBuild {
    void (*passes)(std::int32_t*, std::int32_t*, int, const DspFftTwiddles&) noexcept;
    void (*passesFixed)(std::int32_t*, std::int32_t*, int) noexcept;
    void (*reverseCopy)(const std::int32_t*, std::int32_t*, int) noexcept;
    void (*magnitudes)(const std::int32_t*, int, std::uint32_t*, std::uint64_t*) noexcept;
    void (*load)(const std::int32_t*, std::int32_t*, std::int32_t*, int, int, bool) noexcept;
    void (*store)(const std::int32_t*, const std::int32_t*, std::int32_t*, int, int, bool) noexcept;
    void (*reverseStore)(const std::int32_t*, const std::int32_t*, std::int32_t*, int, int, bool) noexcept;
    void (*passesStore)(
        std::int32_t*, std::int32_t*, std::int32_t*, int, const DspFftTwiddles&, int, bool) noexcept;
    void (*samplesPassesStore)(const std::int16_t*, std::int32_t*, std::int32_t*, std::int32_t*, int,
        const DspFftTwiddles&) noexcept;
    void (*scaledPassesStore)(const std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, int,
        const DspFftTwiddles*, bool, int) noexcept;
    void (*realSplitStore)(const std::int32_t*, const std::int32_t*, std::int32_t*, int, const std::int16_t*,
        const std::int16_t*, int) noexcept;
    void (*realLoadSamples)(const std::int16_t*, std::int32_t*, std::int32_t*, int, int) noexcept;
    void (*realMergeLoad)(const std::int32_t*, std::int32_t*, std::int32_t*, int, int, const std::int16_t*,
        const std::int16_t*) noexcept;
    void (*realInverse16)(
        const std::int32_t*, std::int32_t*, int, int, const std::int16_t*, const std::int16_t*) noexcept;
    void (*inverseFour)(const std::int32_t*, std::int32_t*) noexcept;
};

// Each build's entry points, defined where the build is compiled.
namespace fftwide {
extern const DspFftPassesBuild kFftPassesBuild;
} // namespace fftwide

namespace fftbase {
extern const DspFftPassesBuild kFftPassesBuild;
} // namespace fftbase

} // namespace dsp
