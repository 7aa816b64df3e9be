// The exponential and logarithm tables: each entry from its formula in long double, except the
// rows that the library has always carried with other values, which are kept as they are.
#include "TableSource.h"

#include <cmath>
#include <functional>
#include <map>

namespace dsptables {

namespace {

using Values = std::vector<std::int64_t>;
using Exceptions = std::map<int, std::int64_t>;

std::int64_t nearest(long double value)
{
    return std::llround(value);
}
std::int64_t below(long double value)
{
    return static_cast<std::int64_t>(std::floor(value));
}

// Both ends are included, and the value for n lands at index n - first. Exceptions are keyed by n,
// not by index, and replace the formula's value; a key outside first..last has no effect.
Values build(
    int first, int last, const std::function<std::int64_t(int)>& entry, const Exceptions& exceptions = {})
{
    Values values;
    for (int n = first; n <= last; ++n) {
        const auto found = exceptions.find(n);
        values.push_back(found != exceptions.end() ? found->second : entry(n));
    }
    return values;
}

const long double kE = std::exp(1.0L);
const long double kLog10E = 1.0L / std::log(10.0L);

} // namespace

TableSource expLogTables()
{
    std::string text = fileHeader("ExpLogTables.cpp", "reader/dsp/functions/DspExpLogTables.h");
    const auto t32 = [&](const std::string& name, const Values& values) {
        text += tableText("std::int32_t", name, values);
    };
    const auto t64 = [&](const std::string& name, const Values& values) {
        text += tableText("std::int64_t", name, values);
    };

    // Exponential of an integer: 2^21 (e/2)^n, 2^27 (e/2)^x, and the continuations that let large
    // scale factors saturate only where the scaled value really passes 32767.
    t32("expIntDownTable", build(0, 21, [](int n) { return nearest(std::ldexp(std::pow(kE / 2, n), 21)); }));
    // These entries need 64 bits: at n = 23 the value is about 2.44e9, past the 32-bit limit of
    // 2147483647. Index 0 holds n = 22, following on from the last entry of expIntDownTable.
    t64("expIntDownExtraTable",
        build(22, 63, [](int n) { return nearest(std::ldexp(std::pow(kE / 2, n), 21)); }));
    // x = 9 is the last power that fits: about 2.124e9 in Q27, where x = 10 would overflow 32
    // bits. Index 11 holds x = 0, exactly 2^27.
    t32("expIntUpTable", build(-11, 9, [](int x) { return nearest(std::ldexp(std::pow(kE / 2, x), 27)); }));
    // Continues expIntUpTable downwards, but is stored in rising order: index 0 is x = -16 and
    // index 4 is x = -12.
    t32("expIntUpExtraTable",
        build(-16, -12, [](int x) { return nearest(std::ldexp(std::pow(kE / 2, x), 27)); }));

    // Exponential of a Q15 value: fine, middle and coarse steps.
    t32("expQ15FineTable",
        build(0, 63, [](int j) { return nearest(std::ldexp(std::exp((j - 32) / 32768.0L), 30)); }));
    t32("expQ15MidTable",
        build(0, 63, [](int j) { return nearest(std::ldexp(std::exp(32 * (j - 32) / 32768.0L), 30)); }));
    // One step here is 1/32, as much as 32 middle steps. The largest entry, e^(31/32) = 2.63,
    // would overflow 32 bits in Q30, so this table is Q29 while the other two are Q30.
    t32("expQ15CoarseTable",
        build(0, 63, [](int j) { return nearest(std::ldexp(std::exp(1024 * (j - 32) / 32768.0L), 29)); }));

    // Natural logarithm.
    t32("lnRoundThresholds", build(0, 15, [](int k) { return k == 0 ? 0 : below(std::exp(k - 0.5L)); }));
    // Entry 0 is set to 0 because the formula would give 1, and x = 1, whose logarithm is exactly
    // 0, would then not lie above it. The next entries are 2, 7 and 20.
    t32("lnFloorThresholds",
        build(0, 15, [](int k) { return k == 0 ? 0 : below(std::exp(static_cast<long double>(k))); }));
    // ln 0 has no finite value to round, so x = 0 gets 0, which is also the true value for x = 1.
    // The exceptions differ from plain rounding: for x = 14 the formula gives 708416557.69, which
    // would round to 708416558.
    t32("lnSmallTable",
        build(0, 127,
            [](int x) { return x < 2 ? 0 : nearest(std::ldexp(std::log(static_cast<long double>(x)), 28)); },
            { { 14, 708416557 }, { 16, 744261117 }, { 17, 760534915 }, { 57, 1085298318 } }));
    t32("lnMantissaTable",
        build(0, 127, [](int i) { return nearest(std::ldexp(std::log((128 + i) / 256.0L), 27)); },
            { { 6, -86884189 }, { 78, -29165683 }, { 95, -18522809 }, { 124, -2113707 } }));
    // With m = (128 + i) / 256, the mantissa of lnMantissaTable, this is 1 / m^2 in Q27, from 2^29
    // at i = 0 downwards. Entry 84 is 195712286.9 by the formula and would round up to 195712287.
    t32("lnSlopeTable",
        build(0, 127, [](int i) { return nearest(std::ldexp(1.0L, 43) / ((128.0L + i) * (128.0L + i))); },
            { { 84, 195712286 } }));
    // Bounds on x for ln(x / 32768). The first six entries are 0 because the bound is below one
    // unit there; k = 6 gives 2.45, stored as 2.
    t32("lnQ15RoundThresholds", build(0, 15, [](int k) { return below(32768 * std::exp(k - 15.5L)); }));
    t32("lnQ15FloorThresholds", build(0, 15, [](int k) { return below(32768 * std::exp(k - 15.0L)); }));
    t32("lnQ15SmallTable",
        build(0, 127, [](int x) { return x == 0 ? 0 : nearest(std::ldexp(std::log(x / 32768.0L), 25)); }));

    // Common logarithm.
    t32("log10RoundThresholds", build(0, 7, [](int k) { return below(std::pow(10.0L, k - 0.5L)); }));
    // Rounded to nearest, not down: these are whole powers of ten, and a pow result a hair under
    // 1000 would be floored to 999. Unlike the floored bounds, an entry here itself has a
    // logarithm of exactly k.
    t32("log10FloorThresholds",
        build(0, 7, [](int k) { return nearest(std::pow(10.0L, static_cast<long double>(k))); }));
    t32("log10SmallTable", build(0, 127, [](int x) {
        return x < 2 ? 0 : nearest(std::ldexp(std::log10(static_cast<long double>(x)), 28));
    }));
    t32("log10MantissaTable",
        build(0, 127, [](int i) { return nearest(std::ldexp(std::log10((128 + i) / 256.0L), 28)); }));
    // The factor log10(e) turns the natural-log term into a common-log one: the entry is log10(e)
    // / m^2 in Q28, the scale of log10MantissaTable.
    t32("log10SlopeTable", build(0, 127, [](int i) {
        return nearest(std::ldexp(kLog10E, 44) / ((128.0L + i) * (128.0L + i)));
    }));
    t32("log10Q15RoundThresholds",
        build(0, 7, [](int k) { return below(32768 * std::pow(10.0L, k - 7.5L)); }));
    // k = 7 gives exactly 32768, which stands for 1.0. The entries below it are 3276, 327, 32 and
    // 3, then 0 for k = 2 and under.
    t32("log10Q15FloorThresholds",
        build(0, 7, [](int k) { return below(32768 * std::pow(10.0L, k - 7.0L)); }));
    t32("log10Q15SmallTable",
        build(0, 127, [](int x) { return x == 0 ? 0 : nearest(std::ldexp(std::log10(x / 32768.0L), 25)); }));

    text += fileFooter();
    return { "reader/dsp/functions/DspExpLogTables.cpp", text };
}

} // namespace dsptables
