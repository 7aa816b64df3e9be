#include "reader/dsp/dct/DctSteps.h"
#include "reader/dsp/dct/DctVectorPasses.h"
#include "reader/dsp/dct/DspDct.h"
#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/frame/DspSignificantBits.h"

#include <array>

namespace dsp {

namespace {

using detail::DctWork;

constexpr DctWork kRootHalf = 0x5A82799A; // sqrt(1/2) in Q31

// Significant bits of a non-negative 64-bit magnitude.
int significantBits64(DctWork magnitude) noexcept
{
    if (magnitude > INT32_MAX)
        return 32 + dspSignificantBits_32s(static_cast<std::int32_t>(magnitude >> 32));
    return dspSignificantBits_32s(static_cast<std::int32_t>(magnitude));
}

// The shift s that gives the block's largest magnitude `target` significant bits (the block is
// then multiplied by 2^s, rounding when s < 0).
int normalisingShift(const DctWork* block, int n, int target) noexcept
{
    // The largest magnitude and the OR of all magnitudes have the same highest bit.
    DctWork bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= block[i] < 0 ? -block[i] : block[i];
    return target - significantBits64(bits);
}

// The pre-subtracted block is normalised to 30 significant bits before the passes. Its values
// carry large components that the passes cancel again, so every bit dropped there costs far more
// at the output: at 24 bits a length of 1024 is hundreds of units off for coefficients around
// 2^20, at 30 bits every length stays within about one unit. The 64-bit work values and split
// products (exact beyond 64 bits) leave room for the growth over the passes.
constexpr int kNormalisedBits = 30;

template <int Order> void inverse(const std::int32_t* source, std::int32_t* destination) noexcept
{
    constexpr int n = 1 << Order;
    std::array<DctWork, n> block;
    block[0] = (DctWork { source[0] } * kRootHalf + (DctWork { 1 } << 30)) >> 31;
    for (int k = 1; k < n; ++k)
        block[static_cast<std::size_t>(k)] = source[k];
    const bool vector = detail::dctVectorPasses();
    detail::dspDctPreSubtract(block.data(), Order, vector);
    const int shift = normalisingShift(block.data(), n, kNormalisedBits);
    std::array<DctWork, n> work;
    detail::dspDctLoadInv(block.data(), work.data(), Order, shift, vector);
    detail::dspDctButterfliesInv(work.data(), Order, vector);
    // Lengths 256 and 1024 finish with a multiplication by sqrt(2); then the normalisation (with
    // the last halving) is undone.
    detail::dspDctFinishInv(work.data(), destination, Order, Order == 8 || Order == 10, shift + 1, vector);
}

} // namespace

int dspDctInv128_32s(const std::int32_t* source, std::int32_t* destination) noexcept
{
    inverse<7>(source, destination);
    return kDspOk;
}

int dspDctInv256_32s(const std::int32_t* source, std::int32_t* destination) noexcept
{
    inverse<8>(source, destination);
    return kDspOk;
}

int dspDctInv512_32s(const std::int32_t* source, std::int32_t* destination) noexcept
{
    inverse<9>(source, destination);
    return kDspOk;
}

int dspDctInv1024_32s(const std::int32_t* source, std::int32_t* destination) noexcept
{
    inverse<10>(source, destination);
    return kDspOk;
}

} // namespace dsp
