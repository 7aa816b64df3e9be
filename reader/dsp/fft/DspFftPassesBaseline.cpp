// The kernel's passes for the baseline instruction set (128-bit integer vectors).
#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftPasses.h"
#include "reader/dsp/fft/DspTwiddleRule.h"

#include <cstring>

#include <emmintrin.h>

#define DSP_FFT_PASSES_NAMESPACE fftbase
#define DSP_FFT_PASSES_WIDE 0
#include "DspFftPasses.inc"
