// The passes of the split-radix kernel on separate real and imaginary arrays (order 1..12), built
// once for processors with 256-bit integer vectors and once for the baseline instruction set.
// Both builds give the same results; DspFftKernel chooses between them.
#pragma once

#include "reader/dsp/fft/DspFftTables.h"

#include <cstdint>

namespace dsp {

namespace fftwide {
void dspFftPasses(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;
}

namespace fftbase {
void dspFftPasses(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept;
}

} // namespace dsp
