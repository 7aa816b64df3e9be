// Modified discrete cosine transforms: forward from N 16-bit samples to N/2 coefficients
// (X[k] = sum x[t] cos a(t, k), unscaled) and inverse from N/2 coefficients to N samples
// (y[t] = (2/N) sum X[k] cos a(t, k)), a(t, k) = 2 pi / N (t + 1/2 + N/4)(k + 1/2). Both run an
// N/4-point complex FFT between two Q14 rotations, which hold results to about 2^-12 of their
// largest magnitude. The inverse takes any 32-bit coefficients: a block whose magnitudes sum to
// less than 2^31 / sqrt(2) (less a margin of 2^24) runs unscaled; a larger one is first scaled
// down by the fewest powers of two 2^h that bring it there (h at most log2 N, for a block of
// full-scale values), so its results also carry up to 2^h units of error. No result can leave 32
// bits: |y[t]| <= 2^31 (2/N) sum |cos a(t, k)|, whose largest value over t is (cos(pi/8) +
// cos(3pi/8)) / 2 = 0.6533 at N = 4 and tends to 2/pi = 0.6366 as N grows, so the inverse's results
// stay below 0.654 x 2^31 with its errors. Nothing allocates: the members work in stack buffers
// sized for N = 4096, and a setup record only points at arrays its caller owns. The members of any
// order return 0, or kDspBadArgument with nothing written for an order outside 2..12, a null array
// or record, or a record filled for another order.
#pragma once

#include <cstdint>

namespace dsp {

struct DspMdctSpec {
    std::int32_t quarterLength; // n = N/4
    std::int16_t* rotationCos; // n entries
    std::int16_t* rotationSin; // n entries
    std::int32_t twiddleCount; // n/8 - 1, 0 below N = 64
    std::int16_t* twiddleCos; // twiddleCount entries each
    std::int16_t* twiddleSin;
    std::int16_t* twiddleCos3;
    std::int16_t* twiddleSin3;
};

// Fills the record's arrays for N = 2^order (order 2..12): the rotations, and the FFT twiddles
// from quarterCosTable1024 when order >= 6.
int dspMdctInitSpec(DspMdctSpec* setup, int order) noexcept;

int dspMdctFwd256_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;
int dspMdctFwd2048_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;
int dspMdctFwd_16s32s(
    const std::int16_t* src, std::int32_t* dst, int order, const DspMdctSpec* setup) noexcept;

int dspMdctInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspMdctInv2048_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspMdctInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspMdctSpec* setup) noexcept;

} // namespace dsp
