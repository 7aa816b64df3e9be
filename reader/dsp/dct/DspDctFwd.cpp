/*
 * Turns 16-bit samples into 32-bit transform coefficients, with one template serving four lengths.
 * Samples are permuted into a 64-bit stack array, go through the butterflies, are put back in
 * index order and then take running differences. Only the last step, which rounds and saturates,
 * writes the destination.
 */
#include "reader/dsp/dct/DctSteps.h"
#include "reader/dsp/dct/DctVectorPasses.h"
#include "reader/dsp/dct/DspDct.h"
#include "reader/dsp/frame/DspFrame.h"

#include <array>

namespace dsp {

namespace {

using detail::DctWork;

constexpr DctWork kRootHalf = 0x5A82799A; // sqrt(1/2) in Q31

DctWork rootHalfQ31(DctWork value) noexcept
{
    // Adding 2^30, half the divisor, rounds to nearest with halves up.
    return (value * kRootHalf + (DctWork { 1 } << 30)) >> 31;
}

// The output scaling of each length: DC by sqrt(1/2) for 128 and 512 (which then shift all
// coefficients alike), the others by sqrt(1/2) for 256 and 1024 (whose DC needs only the shift).
template <int Order> void forward(const std::int16_t* source, std::int32_t* destination) noexcept
{
    constexpr int n = 1 << Order;
    std::array<DctWork, n> work;
    detail::dspDctPermuteInput(work.data(), source, Order);
    const bool vector = detail::dctVectorPasses();
    detail::dspDctButterfliesFwd(work.data(), Order, vector);
    detail::dspDctBitReverse(work.data(), Order);
    detail::dspDctPostAdd(work.data(), Order, vector);
    const auto store = [&](int k, DctWork value) { destination[k] = saturate32(value); };
    if constexpr (Order == 7 || Order == 9) {
        // At order 7 the samples were loaded times 2^8, so DC gets 2^8 x 2^-11 x sqrt(1/2) =
        // 1/sqrt(128).
        constexpr int shift = Order == 7 ? 11 : 10;
        work[0] = rootHalfQ31(work[0]);
        for (int k = 0; k < n; ++k)
            store(k, (work[static_cast<std::size_t>(k)] + (DctWork { 1 } << (shift - 1))) >> shift);
    } else {
        constexpr int shift = Order == 8 ? 9 : 8;
        // At order 8, 256 samples of 1 loaded times 2^7 sum to 32768, and the shift by 11 gives 16
        // = 256/sqrt(256).
        store(0, (work[0] + (DctWork { 1 } << (shift + 1))) >> (shift + 2));
        for (int k = 1; k < n; ++k) {
            // The added constant is half a unit of the combined shift, 32 + shift, so the second
            // shift must not round again.
            const DctWork scaled
                = (work[static_cast<std::size_t>(k)] * kRootHalf + (DctWork { 1 } << (shift + 31))) >> 32;
            store(k, scaled >> shift);
        }
    }
}

} // namespace

int dspDctFwd128_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept
{
    forward<7>(source, destination);
    return kDspOk;
}

int dspDctFwd256_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept
{
    forward<8>(source, destination);
    return kDspOk;
}

int dspDctFwd512_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept
{
    forward<9>(source, destination);
    return kDspOk;
}

int dspDctFwd1024_16s32s(const std::int16_t* source, std::int32_t* destination) noexcept
{
    forward<10>(source, destination);
    return kDspOk;
}

} // namespace dsp
