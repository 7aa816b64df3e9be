// Exponential, logarithms and square roots over every 16-bit input and each member's scale
// factors against long double, rounded half up and saturated: exact where the result comes from
// thresholds or a search, within one unit where it comes from a table expansion. Named rows hold
// each documented value and the mended ones.
#include "reader/dsp/functions/DspExp.h"
#include "reader/dsp/functions/DspLn.h"
#include "reader/dsp/functions/DspLog10.h"
#include "reader/dsp/functions/DspSqrt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
using ScaledFn = int (*)(const std::int16_t*, std::int16_t*, int, int);
using InPlaceScaledFn = int (*)(std::int16_t*, int, int);
using PlainFn = int (*)(const std::int16_t*, std::int16_t*, int);
using InPlaceFn = int (*)(std::int16_t*, int);

// Describes one function by its four entry points and by what is needed to check them. The tests
// loop over these records, so a new function needs just one more entry in the table. The scaled
// entry points take a trailing scale S and return the result times 2^-S.
struct Quad {
    const char* name;
    InPlaceScaledFn inPlaceScaled;
    ScaledFn scaled;
    InPlaceFn inPlace;
    PlainFn plain;
    // Takes the raw sample. Q15 functions divide by 32768 inside, so the checks need not know
    // which format a function uses.
    long double (*exact)(int x);
    // Tells whether x has a result. The tests ask this before they call exact, which keeps
    // logarithms of zero and roots of negative numbers out of the reference.
    bool (*inDomain)(int x);
    std::vector<int> scales;
    // Whether the result for (S, x) comes from thresholds or a search (exact) or from tables.
    bool (*exactPath)(int scale, int x);
};

bool any(int)
{
    return true;
}
bool positive(int x)
{
    return x > 0;
}
bool notNegative(int x)
{
    return x >= 0;
}
// Used where a scale of 0 or above must give exact results and a negative scale may be off by one
// unit.
bool scaleNotNegative(int scale, int)
{
    return scale >= 0;
}
// Claims no exact path, so the one-unit tolerance holds at each scale of the function that uses
// it.
bool never(int, int)
{
    return false;
}

// The initializers follow the field order of the record: in-place scaled, scaled, in-place, plain.
// The lambdas capture nothing, which is what lets them convert to plain function pointers. Each
// list of scales has both signs and 0, so both sides of the exact path rule are exercised.
const Quad kQuads[] = {
    { "exp", dsp::dspExp_16s_InPlace_Scaled, dsp::dspExp_16s_Scaled, dsp::dspExp_16s_InPlace, dsp::dspExp_16s,
        [](int x) { return std::exp(static_cast<long double>(x)); }, any,
        { -17, -16, -14, -10, -1, 0, 1, 2, 10, 16, 17, 20, 25, 31, 45, 63 }, never },
    { "expQ15", dsp::dspExpQ15_16s_InPlace_Scaled, dsp::dspExpQ15_16s_Scaled, dsp::dspExpQ15_16s_InPlace,
        dsp::dspExpQ15_16s, [](int x) { return std::exp(x / 32768.0L); }, any,
        { -29, -20, -15, -14, -10, -5, -1, 0, 1, 2, 3, 4 }, scaleNotNegative },
    { "ln", dsp::dspLn_16s_InPlace_Scaled, dsp::dspLn_16s_Scaled, dsp::dspLn_16s_InPlace, dsp::dspLn_16s,
        [](int x) { return std::log(static_cast<long double>(x)); }, positive,
        { -24, -16, -12, -10, -4, -1, 0, 1, 2, 3, 4, 5 }, scaleNotNegative },
    { "lnQ15", dsp::dspLnQ15_16s_InPlace_Scaled, dsp::dspLnQ15_16s_Scaled, dsp::dspLnQ15_16s_InPlace,
        dsp::dspLnQ15_16s, [](int x) { return std::log(x / 32768.0L); }, positive,
        { -24, -16, -12, -10, -4, -1, 0, 1, 2, 3, 4, 5 }, scaleNotNegative },
    { "log10", dsp::dspLog10_16s_InPlace_Scaled, dsp::dspLog10_16s_Scaled, dsp::dspLog10_16s_InPlace,
        dsp::dspLog10_16s, [](int x) { return std::log10(static_cast<long double>(x)); }, positive,
        { -24, -16, -12, -4, -1, 0, 1, 2, 3, 4 }, scaleNotNegative },
    { "log10Q15", dsp::dspLog10Q15_16s_InPlace_Scaled, dsp::dspLog10Q15_16s_Scaled,
        dsp::dspLog10Q15_16s_InPlace, dsp::dspLog10Q15_16s, [](int x) { return std::log10(x / 32768.0L); },
        positive, { -24, -16, -12, -4, -1, 0, 1, 2, 3, 4 }, scaleNotNegative },
    { "sqrt", dsp::dspSqrt_16s_InPlace_Scaled, dsp::dspSqrt_16s_Scaled, dsp::dspSqrt_16s_InPlace,
        dsp::dspSqrt_16s, [](int x) { return std::sqrt(static_cast<long double>(x)); }, notNegative,
        { -26, -16, -8, -3, -1, 0, 1, 2, 8, 9 }, scaleNotNegative },
    { "sqrtQ15", dsp::dspSqrtQ15_16s_InPlace_Scaled, dsp::dspSqrtQ15_16s_Scaled, dsp::dspSqrtQ15_16s_InPlace,
        dsp::dspSqrtQ15_16s, [](int x) { return std::sqrt(x / 32768.0L); }, notNegative,
        { -16, -15, -14, -8, -1, 0, 1, 2 }, scaleNotNegative },
};

// The exact value times 2^-S, halves rounded up, saturated into 16 bits. Exact halves (log10 1000
// / 2) must not fall short through the last bit of the long double.
int reference(long double value, int scale)
{
    // ldexp changes just the exponent, so S = -14 multiplies by 16384 without a rounding error of
    // its own. Adding one half before floor sends halves upward for both signs: 1.5 becomes 2 and
    // -1.5 becomes -1.
    const long double rounded = std::floor(std::ldexp(value, -scale) + 0.5L + 1e-12L);
    // The limits are compared in long double, before the cast. The exponential of a large x is far
    // beyond int, or infinite, and converting such a value would be undefined.
    return rounded > 32767 ? 32767 : rounded < -32768 ? -32768 : static_cast<int>(rounded);
}

// Element i holds i - 32768.
Samples everyInput()
{
    Samples all;
    // The counter is an int because a 16-bit one could never pass 32767, and the loop would not
    // end.
    for (int x = -32768; x <= 32767; ++x)
        all.push_back(static_cast<std::int16_t>(x));
    return all;
}

// Fills output buffers before a call, so an element the function skipped can be recognised. A
// computed result may happen to equal it, so the tests look for it just where no result is due.
constexpr std::int16_t kUntouched = 0x1357;

// For each function and scale, the separate-buffer call is checked against the reference and the
// in-place call against the separate-buffer one. After the scales, the two unscaled entry points
// are tied to the scaled result at S = 0, so they need no reference of their own.
TEST(FunctionsTest, EveryInputAndScaleFactorMatchesTheExactValue)
{
    const Samples all = everyInput();
    const int count = static_cast<int>(all.size());
    for (const Quad& quad : kQuads) {
        // Becomes true when at least one 16-bit input lies outside the domain. That decides the
        // expected status: the logarithms and roots must report -2 over the full range, the
        // exponentials 0.
        bool domainLimited = false;
        for (const std::int16_t x : all)
            domainLimited = domainLimited || !quad.inDomain(x);
        for (const int scale : quad.scales) {
            Samples out(all.size(), kUntouched);
            // The in-place call destroys its input, so each scale starts from a fresh copy.
            Samples inPlace = all;
            const int status = quad.scaled(all.data(), out.data(), count, scale);
            ASSERT_EQ(status, domainLimited ? -2 : 0) << quad.name << " S " << scale;
            // The same status is required in place, where the rejected elements sit in the buffer
            // that is also being written.
            ASSERT_EQ(quad.inPlaceScaled(inPlace.data(), count, scale), status) << quad.name;
            int offByOne = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                const int x = all[i];
                if (!quad.inDomain(x)) {
                    // A rejected element leaves its destination alone. With separate buffers the
                    // fill value is still there; in place it is the input itself.
                    ASSERT_EQ(out[i], kUntouched) << quad.name << " wrote the result of " << x;
                    ASSERT_EQ(inPlace[i], x) << quad.name << " changed " << x << " in place";
                    continue;
                }
                // Since the in-place result must be identical, the tolerance check below covers
                // both calls.
                ASSERT_EQ(inPlace[i], out[i]) << quad.name << " in place, x " << x << " S " << scale;
                const int expected = reference(quad.exact(x), scale);
                // Both operands fit in 16 bits, so their difference as an int cannot overflow.
                const int error = out[i] - expected;
                if (quad.exactPath(scale, x))
                    ASSERT_EQ(error, 0) << quad.name << " x " << x << " S " << scale;
                else
                    ASSERT_LE(std::abs(error), 1) << quad.name << " x " << x << " S " << scale << " gave "
                                                  << out[i] << " for " << expected;
                // Adds 1 for each miss. On an exact path the assertion above has already ended the
                // test by then, so these counts come from the table paths.
                offByOne += error != 0;
            }
            // The table paths miss by one for at most a dozen inputs (near halves); a slip in a
            // rounding step shows as thousands.
            ASSERT_LE(offByOne, 32) << quad.name << " S " << scale;
        }
        Samples plain(all.size(), kUntouched);
        Samples zeroScale(all.size(), kUntouched);
        Samples inPlace = all;
        quad.plain(all.data(), plain.data(), count);
        quad.scaled(all.data(), zeroScale.data(), count, 0);
        quad.inPlace(inPlace.data(), count);
        // Whole buffers are compared, so the elements left unwritten must be the same ones in both
        // calls.
        ASSERT_EQ(plain, zeroScale) << quad.name;
        // In place, the rejected elements hold their inputs and not the fill value, so just those
        // inside the domain can be compared.
        for (size_t i = 0; i < all.size(); ++i) {
            if (quad.inDomain(all[i])) {
                ASSERT_EQ(inPlace[i], plain[i]) << quad.name;
            }
        }
    }
}

// The full-range test always mixes good and bad inputs; this one uses short buffers, so it can
// also check the status when nothing is rejected or nothing is processed.
TEST(FunctionsTest, OutOfDomainElementsStayAndOthersAreComputed)
{
    for (const Quad& quad : kQuads) {
        // The exponentials accept -1 and have no rejected inputs to test.
        if (quad.inDomain(-1))
            continue;
        // Elements 1 and 3 are outside the domain and the others inside. Zero is a bad input for
        // the logarithms but a good one for the roots, so the roots get -1 there.
        const Samples source = { 4, quad.inDomain(0) ? std::int16_t { -1 } : std::int16_t { 0 }, 100, -5, 9 };
        Samples out(source.size(), kUntouched);
        // A rejected element must not stop the run: -2 is returned, yet the elements after it are
        // still computed, as the checks on 2 and 4 show.
        EXPECT_EQ(quad.scaled(source.data(), out.data(), 5, 0), -2) << quad.name;
        Samples inPlace = source;
        EXPECT_EQ(quad.inPlace(inPlace.data(), 5), -2) << quad.name;
        for (const size_t i : { size_t { 1 }, size_t { 3 } }) {
            EXPECT_EQ(out[i], kUntouched) << quad.name << " element " << i;
            EXPECT_EQ(inPlace[i], source[i]) << quad.name << " element " << i;
        }
        for (const size_t i : { size_t { 0 }, size_t { 2 }, size_t { 4 } }) {
            // No tolerance is needed, because the functions that reach this point are exact at S =
            // 0.
            EXPECT_EQ(out[i], reference(quad.exact(source[i]), 0)) << quad.name << " element " << i;
            EXPECT_EQ(inPlace[i], out[i]) << quad.name << " element " << i;
        }
        const Samples inside = { 1, 2, 3 };
        EXPECT_EQ(quad.scaled(inside.data(), out.data(), 3, 0), 0) << quad.name;
        Samples none = source;
        // With a count of 0 or below no element is looked at, so the status is 0 although the
        // buffer holds values that would be rejected.
        EXPECT_EQ(quad.inPlaceScaled(none.data(), 0, 0), 0) << quad.name;
        EXPECT_EQ(quad.inPlaceScaled(none.data(), -5, 0), 0) << quad.name;
        EXPECT_EQ(none, source) << quad.name;
    }
}

TEST(FunctionsTest, ScaleFactorsBeyondTheTablesStayInRange)
{
    // Their results are not pinned down, but they must come from defined arithmetic (the
    // sanitizers watch every shift) and leave the domain handling as it is.
    const Samples all = everyInput();
    for (const Quad& quad : kQuads) {
        for (const int scale : { -63, -40, -30, 33, 40, 63 }) {
            Samples out(all.size(), kUntouched);
            const int status = quad.scaled(all.data(), out.data(), static_cast<int>(all.size()), scale);
            // -1 separates the two kinds of function: the exponentials accept it and report 0,
            // while the others reject it along with the other negative inputs and report -2.
            EXPECT_EQ(status, quad.inDomain(-1) ? 0 : -2) << quad.name << " S " << scale;
        }
    }
}

// One call on a single sample, with the result worked out beforehand, so these rows do not depend
// on the long double reference.
struct Row {
    const char* name;
    ScaledFn fn;
    std::int16_t x;
    int scale;
    std::int16_t expected;
};

TEST(FunctionsTest, NamedRows)
{
    // Many rows come in pairs on either side of a rounding threshold. For the Q15 exponential,
    // ln(0.5) x 32768 is about -22713.05, so -22714 gives 0 and -22713 gives 1. Others check that
    // scaling comes before saturation: e^22 is about 3584912846, and divided by 2^17 it is
    // 27350.7, which rounds to 27351 and fits.
    const Row rows[] = {
        { "exp of -1", dsp::dspExp_16s_Scaled, -1, 0, 0 },
        { "exp of 0", dsp::dspExp_16s_Scaled, 0, 0, 1 },
        { "exp of 1", dsp::dspExp_16s_Scaled, 1, 0, 3 },
        { "exp of 10", dsp::dspExp_16s_Scaled, 10, 0, 22026 },
        { "exp of 11 saturates", dsp::dspExp_16s_Scaled, 11, 0, 32767 },
        { "exp of 10 halved", dsp::dspExp_16s_Scaled, 10, 1, 11013 },
        { "exp of 9 doubled", dsp::dspExp_16s_Scaled, 9, -1, 16206 },
        { "exp of -11 doubled", dsp::dspExp_16s_Scaled, -11, -1, 0 },
        { "exp of 22 at S 17 does not saturate", dsp::dspExp_16s_Scaled, 22, 17, 27351 },
        { "exp of 31 at S 31", dsp::dspExp_16s_Scaled, 31, 31, 13527 },
        { "exp of 32 at S 31 saturates", dsp::dspExp_16s_Scaled, 32, 31, 32767 },
        { "exp of -12 at S -17 rounds to 1", dsp::dspExp_16s_Scaled, -12, -17, 1 },
        { "Q15 exp below one half", dsp::dspExpQ15_16s_Scaled, -22714, 0, 0 },
        { "Q15 exp at one half", dsp::dspExpQ15_16s_Scaled, -22713, 0, 1 },
        { "Q15 exp below 1.5", dsp::dspExpQ15_16s_Scaled, 13286, 0, 1 },
        { "Q15 exp at 1.5", dsp::dspExpQ15_16s_Scaled, 13287, 0, 2 },
        { "Q15 exp below 2.5", dsp::dspExpQ15_16s_Scaled, 30025, 0, 2 },
        { "Q15 exp at 2.5", dsp::dspExpQ15_16s_Scaled, 30026, 0, 3 },
        { "Q15 exp quartered just below one half", dsp::dspExpQ15_16s_Scaled, 22713, 2, 0 },
        { "Q15 exp quartered at one half", dsp::dspExpQ15_16s_Scaled, 22714, 2, 1 },
        { "Q15 exp halved below zero", dsp::dspExpQ15_16s_Scaled, -1, 1, 0 },
        { "Q15 exp halved at zero", dsp::dspExpQ15_16s_Scaled, 0, 1, 1 },
        { "Q15 exp of 0 in Q14", dsp::dspExpQ15_16s_Scaled, 0, -14, 16384 },
        { "Q15 exp of one half in Q14", dsp::dspExpQ15_16s_Scaled, 16384, -14, 27013 },
        { "Q15 exp of a fine step in Q14", dsp::dspExpQ15_16s_Scaled, -1000, -14, 15892 },
        { "Q15 exp of -1 in Q14", dsp::dspExpQ15_16s_Scaled, -32768, -14, 6027 },
        { "Q15 exp of the largest saturates", dsp::dspExpQ15_16s_Scaled, 32767, -14, 32767 },
        { "ln of 1", dsp::dspLn_16s_Scaled, 1, 0, 0 },
        { "ln of 2", dsp::dspLn_16s_Scaled, 2, 0, 1 },
        { "ln of 4", dsp::dspLn_16s_Scaled, 4, 0, 1 },
        { "ln of 5", dsp::dspLn_16s_Scaled, 5, 0, 2 },
        { "ln of the largest", dsp::dspLn_16s_Scaled, 32767, 0, 10 },
        { "ln of 7 halved", dsp::dspLn_16s_Scaled, 7, 1, 1 },
        { "ln of 8 halved", dsp::dspLn_16s_Scaled, 8, 1, 1 },
        { "ln of 2 in Q10", dsp::dspLn_16s_Scaled, 2, -10, 710 },
        { "ln of 1000 in Q10", dsp::dspLn_16s_Scaled, 1000, -10, 7074 },
        { "ln of the largest in Q10", dsp::dspLn_16s_Scaled, 32767, -10, 10647 },
        { "Q15 ln of the largest", dsp::dspLnQ15_16s_Scaled, 32767, 0, 0 },
        { "Q15 ln of one half", dsp::dspLnQ15_16s_Scaled, 16384, 0, -1 },
        { "Q15 ln of the smallest", dsp::dspLnQ15_16s_Scaled, 1, 0, -10 },
        { "Q15 ln of one half in Q10", dsp::dspLnQ15_16s_Scaled, 16384, -10, -710 },
        { "Q15 ln of the smallest in Q10", dsp::dspLnQ15_16s_Scaled, 1, -10, -10647 },
        { "Q15 ln of the largest in Q10", dsp::dspLnQ15_16s_Scaled, 32767, -10, 0 },
        { "log10 of 3", dsp::dspLog10_16s_Scaled, 3, 0, 0 },
        { "log10 of 4", dsp::dspLog10_16s_Scaled, 4, 0, 1 },
        { "log10 below 10^4.5", dsp::dspLog10_16s_Scaled, 31622, 0, 4 },
        { "log10 at 10^4.5", dsp::dspLog10_16s_Scaled, 31623, 0, 5 },
        { "log10 of 1000 halved rounds up", dsp::dspLog10_16s_Scaled, 1000, 1, 2 },
        { "log10 of 999 halved", dsp::dspLog10_16s_Scaled, 999, 1, 1 },
        { "log10 of 10 halved rounds up", dsp::dspLog10_16s_Scaled, 10, 1, 1 },
        { "log10 of 100 quartered rounds up", dsp::dspLog10_16s_Scaled, 100, 2, 1 },
        { "log10 of 10000 in eighths rounds up", dsp::dspLog10_16s_Scaled, 10000, 3, 1 },
        { "log10 of 2 in Q12", dsp::dspLog10_16s_Scaled, 2, -12, 1233 },
        { "log10 of 1000 in Q12", dsp::dspLog10_16s_Scaled, 1000, -12, 12288 },
        { "log10 of the largest in Q12", dsp::dspLog10_16s_Scaled, 32767, -12, 18495 },
        { "Q15 log10 of the largest", dsp::dspLog10Q15_16s_Scaled, 32767, 0, 0 },
        { "Q15 log10 of the smallest", dsp::dspLog10Q15_16s_Scaled, 1, 0, -5 },
        { "sqrt of 0", dsp::dspSqrt_16s_Scaled, 0, 0, 0 },
        { "sqrt of 2", dsp::dspSqrt_16s_Scaled, 2, 0, 1 },
        { "sqrt of 3", dsp::dspSqrt_16s_Scaled, 3, 0, 2 },
        { "sqrt of 6", dsp::dspSqrt_16s_Scaled, 6, 0, 2 },
        { "sqrt of 7", dsp::dspSqrt_16s_Scaled, 7, 0, 3 },
        { "sqrt of the largest", dsp::dspSqrt_16s_Scaled, 32767, 0, 181 },
        { "sqrt of the largest halved", dsp::dspSqrt_16s_Scaled, 32767, 1, 91 },
        { "sqrt at S 9", dsp::dspSqrt_16s_Scaled, 32767, 9, 0 },
        { "sqrt of 2 doubled", dsp::dspSqrt_16s_Scaled, 2, -1, 3 },
        { "sqrt of 100 doubled", dsp::dspSqrt_16s_Scaled, 100, -1, 20 },
        { "sqrt of 16384 doubled", dsp::dspSqrt_16s_Scaled, 16384, -1, 256 },
        { "sqrt times 256 saturates", dsp::dspSqrt_16s_Scaled, 32767, -8, 32767 },
        { "sqrt of 12345 times 8", dsp::dspSqrt_16s_Scaled, 12345, -3, 889 },
        { "Q15 sqrt below one half", dsp::dspSqrtQ15_16s_Scaled, 8191, 0, 0 },
        { "Q15 sqrt at one half", dsp::dspSqrtQ15_16s_Scaled, 8192, 0, 1 },
        { "Q15 sqrt of the largest", dsp::dspSqrtQ15_16s_Scaled, 32767, 0, 1 },
        { "Q15 sqrt of a quarter in Q15", dsp::dspSqrtQ15_16s_Scaled, 8192, -15, 16384 },
        { "Q15 sqrt of a small value in Q15", dsp::dspSqrtQ15_16s_Scaled, 100, -15, 1810 },
        { "Q15 sqrt of the largest in Q15 saturates", dsp::dspSqrtQ15_16s_Scaled, 32767, -15, 32767 },
        { "Q15 sqrt in Q16 saturates", dsp::dspSqrtQ15_16s_Scaled, 16384, -16, 32767 },
    };
    for (const Row& row : rows) {
        // No row expects the fill value, so a call that writes nothing fails its row.
        std::int16_t out = kUntouched;
        row.fn(&row.x, &out, 1, row.scale);
        EXPECT_EQ(out, row.expected) << row.name;
    }
}

} // namespace
