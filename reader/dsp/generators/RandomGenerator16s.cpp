/*
 * Generates repeatable uniform or Gaussian 16-bit noise from a state that the caller owns. An init
 * member must fill the state first; each draw then advances the lag words by borrowStep and the
 * mixer by mixStep, and their wrapped sum is the random word. The uniform path scales that word
 * into its range, while the Gaussian path turns two words into a point in the unit circle and
 * derives two values from it, keeping one for the next turn. Progress is written back to the
 * state, so a later call continues the sequence.
 */
#include "reader/dsp/generators/RandomGenerator16s.h"

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/generators/GeneratorTables.h"

namespace dsp {

namespace {

static_assert(sizeof(DspUniformRandState) == 40, "the uniform state is ten 32-bit words");
// Six words and three 16-bit fields take 30 bytes; two bytes of padding align secondSeed, giving
// 36.
static_assert(sizeof(DspGaussRandState) == 36, "the Gaussian state is 36 bytes");

constexpr std::int32_t kMixStart = 1131199209;
constexpr std::int64_t kLn2Q27 = 93032640; // 32303 x 2880

std::uint32_t seedStep(std::uint32_t x) noexcept
{
    return x * 214013u + 2531011u;
}

std::int32_t lagValue(std::uint32_t x) noexcept
{
    return static_cast<std::int32_t>((x & 0x7fff0000u) >> 16);
}

std::int32_t mixStep(std::int32_t y) noexcept
{
    return wrapTo32(static_cast<std::uint32_t>(y) * 69069u + 1013904243u);
}

// One subtract-with-borrow step; returns the new newest lag word.
std::int32_t borrowStep(
    std::int32_t& lag0, std::int32_t& lag1, std::int32_t& lag2, std::int32_t& borrow) noexcept
{
    std::int32_t d = wrapSub32(wrapSub32(lag1, lag2), borrow);
    // Taking off 18 completes the reduction modulo 2^32 - 18: lags 5 and 7 without a borrow give
    // -2, stored as -20. A difference of 0 also borrows. The sign test is part of the sequence, so
    // altering it changes the output for existing seeds.
    if (d <= 0) {
        d = wrapSub32(d, 18);
        borrow = 1;
    } else {
        borrow = 0;
    }
    // The lags must shift oldest first, or a word still needed would be overwritten.
    lag2 = lag1;
    lag1 = lag0;
    lag0 = d;
    return d;
}

// ln(s / 2^31) in Q27 for 0 < s < 2^31: the table point below plus a second-order step.
std::int64_t logQ27(std::int64_t s) noexcept
{
    // Shifts s until bit 30 is set, so m lies in 128..255; an s of 0 would loop forever. Each
    // shift costs one ln 2 at the end: s = 2^29 gives k = 1 and m = 128, hence -2 ln 2.
    int k = 0;
    while ((s & 0x40000000) == 0) {
        s <<= 1;
        ++k;
    }
    const std::int64_t m = s >> 23;
    const std::int64_t f = s & 0x7fffff;
    const std::int64_t l0 = tables::gaussInverseSquareTable[m - 128];
    const std::int64_t l1 = tables::gaussInverseSquareTable[m - 127];
    // With e = f / (m 2^23), q1 is e and q2 is e^2 / 2, both in Q27. q2 uses the mean of two
    // neighbouring slopes, so m = 255 reads the table's 129th entry.
    const std::int64_t q1 = (((l0 * m) >> 8) * f) >> 31;
    const std::int64_t q2 = ((((l0 + l1) * f >> 32) >> 1) * f) >> 31;
    return tables::gaussLogTable[m - 128] + q1 - q2 - k * kLn2Q27;
}

// sqrt(2 w / 2^27) in Q15 for w >= 0 in Q27.
std::int64_t sqrtTwiceQ15(std::int64_t w) noexcept
{
    // Zero has no top bit, so the normalising loop below would not end.
    if (w == 0)
        return 0;
    // Normalised so that bit 30 is the top bit; a pair with a tiny sum of squares can give w
    // beyond 31 bits, which is shifted down instead.
    int j = 0;
    while (w >= (std::int64_t { 1 } << 31)) {
        w >>= 1;
        --j;
    }
    while ((w & 0x40000000) == 0) {
        w <<= 1;
        ++j;
    }
    // The result is sqrt(i.g / 256) x 2^(e/2). For w = 2^26, j is 4 and e is 1; the table step
    // gives 23170 and the odd exponent makes it 32766, close to 1.0 in Q15.
    const int e = 5 - j;
    const std::int64_t i = w >> 23;
    const std::int64_t g = w & 0x7fffff;
    const std::int64_t t0 = tables::gaussSqrtTable[i - 128];
    const std::int64_t t1 = tables::gaussSqrtTable[i - 127];
    std::int64_t z = (((t0 + t1) * g) >> 32) + ((i * t0) >> 7);
    // An odd e leaves a factor of sqrt 2, 46340 / 32768. The shift below floors, so this also
    // holds for negative e: -1 is 2 x -1 + 1.
    if (e % 2 != 0)
        z = (z * 46340) >> 15;
    const int half = e >> 1;
    return half >= 0 ? z << half : z >> -half;
}

// The Gaussian value of one coordinate of the pair, before the range test.
std::int64_t gaussValue(std::int64_t coordinate, std::int64_t square, std::int64_t sum, std::int64_t ln,
    const DspGaussRandState& state) noexcept
{
    const std::int64_t ratio = square == 0 ? 0 : (square << 30) / sum; // Q30, square <= sum
    // The polar formula u sqrt(-2 ln s / s) is computed as the root of -2 ln s x u^2 / s; squaring
    // loses the sign of u, which is put back below.
    const std::int64_t w = -((ln * ratio) >> 30);
    std::int64_t z = sqrtTwiceQ15(w);
    if (coordinate < 0)
        z = -z;
    return state.mean + ((state.deviation * z) >> 15);
}

bool in16Bits(std::int64_t value) noexcept
{
    return value >= INT16_MIN && value <= INT16_MAX;
}

} // namespace

int dspUniformRandStateSize_16s(int* size) noexcept
{
    *size = static_cast<int>(sizeof(DspUniformRandState));
    return 0;
}

int dspUniformRandInit_16s(
    DspUniformRandState* state, std::int16_t low, std::int16_t high, std::int16_t seed) noexcept
{
    state->high = high;
    state->low = low;
    state->borrow = 0;
    state->lag0 = seed;
    const std::uint32_t x1 = seedStep(static_cast<std::uint32_t>(static_cast<std::int32_t>(seed)));
    const std::uint32_t x2 = seedStep(x1);
    const std::uint32_t x3 = seedStep(x2);
    state->lag1 = lagValue(x1);
    state->lag2 = lagValue(x2);
    state->thirdLag = lagValue(x3);
    state->thirdSeed = wrapTo32(x3);
    state->mix = kMixStart;
    // Five draws are discarded, moving lags and mixer together, before the first output.
    for (int round = 0; round < 5; ++round) {
        borrowStep(state->lag0, state->lag1, state->lag2, state->borrow);
        state->mix = mixStep(state->mix);
    }
    state->wordCount = 32;
    return 0;
}

int dspUniformRand_16s(std::int16_t* destination, int length, DspUniformRandState* state) noexcept
{
    if (length <= 0)
        return 0;
    const std::int64_t span = static_cast<std::int64_t>(state->high) - state->low - 1;
    const std::int32_t middle = (state->high + state->low) >> 1;
    for (int n = 0; n < length; ++n) {
        const std::int32_t d = borrowStep(state->lag0, state->lag1, state->lag2, state->borrow);
        state->mix = mixStep(state->mix);
        // The sum wraps on purpose, keeping u spread over the full 32-bit range. For low 0 and
        // high 10, span is 9 and middle 5: the smallest u gives -5 + 5 = 0, the largest 4 + 5 = 9.
        const std::int64_t u = wrapAdd32(d, state->mix);
        // u spread over [-2^31, 2^31) maps onto middle +- (high - low - 1) / 2.
        const std::int64_t value = ((u * span) >> 32) + middle;
        destination[n] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xffffu));
    }
    return 0;
}

int dspGaussRandStateSize_16s(int* size) noexcept
{
    *size = static_cast<int>(sizeof(DspGaussRandState));
    return 0;
}

int dspGaussRandInit_16s(
    DspGaussRandState* state, std::int16_t mean, std::int16_t deviation, std::int32_t seed) noexcept
{
    state->pairPending = 0;
    state->mix = kMixStart;
    // Unlike the uniform state, this one starts with a borrow and discards no draws.
    state->borrow = 1;
    state->lag0 = seed;
    const std::uint32_t x1 = seedStep(static_cast<std::uint32_t>(seed));
    const std::uint32_t x2 = seedStep(x1);
    state->lag1 = lagValue(x1);
    state->lag2 = lagValue(x2);
    state->mean = mean;
    state->deviation = deviation;
    state->held = 0;
    state->secondSeed = wrapTo32(x2);
    return 0;
}

int dspGaussRand_16s(std::int16_t* destination, int length, DspGaussRandState* state) noexcept
{
    int stored = 0;
    while (stored < length) {
        if (state->pairPending != 0) {
            state->pairPending = 0;
            destination[stored++] = state->held;
            continue;
        }
        state->pairPending = 1;
        std::int64_t u = 0;
        std::int64_t v = 0;
        std::int64_t su = 0;
        std::int64_t sv = 0;
        std::int64_t s = 0;
        do {
            const std::int32_t first = borrowStep(state->lag0, state->lag1, state->lag2, state->borrow);
            const std::int32_t second = borrowStep(state->lag0, state->lag1, state->lag2, state->borrow);
            state->mix = mixStep(state->mix);
            const std::int32_t y1 = state->mix;
            state->mix = mixStep(state->mix);
            const std::int32_t y2 = state->mix;
            u = wrapAdd32(first, y1);
            v = wrapAdd32(second, y2);
            su = (u * u) >> 31;
            sv = (v * v) >> 31;
            // u, v and s are Q31 fractions. Points on or outside the unit circle are rejected, and
            // so is s = 0, which has no logarithm and would be a zero divisor in gaussValue.
            s = su + sv;
        } while (s == 0 || s >= (std::int64_t { 1 } << 31));
        const std::int64_t ln = logQ27(s);
        const std::int64_t fromU = gaussValue(u, su, s, ln, *state);
        const std::int64_t fromV = gaussValue(v, sv, s, ln, *state);
        if (in16Bits(fromU)) {
            state->held = static_cast<std::int16_t>(fromU);
        } else {
            // Nothing is held from this pair. Leaving the pending mark set would hand a later call
            // the held value of an earlier pair a second time.
            state->pairPending = 0;
        }
        // The value from v goes out first and the held one from u on the next turn, possibly in
        // the next call. If v's value is out of range, the loop simply goes on without storing.
        if (in16Bits(fromV))
            destination[stored++] = static_cast<std::int16_t>(fromV);
    }
    return 0;
}

} // namespace dsp
