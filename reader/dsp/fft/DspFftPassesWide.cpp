// The kernel's passes for processors with 256-bit integer vectors. Only this file's own functions
// are built for them: the headers come in before the switch of instruction set, so a shared
// inline function (the block shift rule, the twiddle rule) keeps the baseline form wherever a
// copy of it is emitted, and baseline callers linked to that copy can run it.
#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftPasses.h"
#include "reader/dsp/fft/DspTwiddleRule.h"

#include <cstring>

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define DSP_FFT_PASSES_NAMESPACE fftwide
#define DSP_FFT_PASSES_WIDE 1
#include "DspFftPasses.inc"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
