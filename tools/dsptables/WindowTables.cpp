// The window-function tables: the quarter-turn cosine, the two sets of Bessel I0 polynomial
// coefficients, 2^x and 1/sqrt(x), each entry from its formula in long double.
#include "TableSource.h"

#include <cmath>

namespace dsptables {

namespace {

std::int64_t q31(long double value)
{
    return std::llround(std::ldexp(value, 31));
}

} // namespace

TableSource windowTables()
{
    const long double pi = std::acos(-1.0L);
    std::string text = fileHeader("WindowTables.cpp", "reader/dsp/window/WindowTables.h");
    const auto t32 = [&](const std::string& name, const Values& values) {
        text += tableText("std::int32_t", name, values);
    };
    // A quarter turn in 256 steps, then a guard 0 for the interpolation at exactly a quarter turn.
    t32("turnCosTable", build(258, [&](int i) -> std::int64_t {
        return i >= 256 ? 0 : std::llround(std::ldexp(std::cos(2 * pi * i / 1024), 30));
    }));
    // I0 for |x| < 3.75 as a polynomial in (x / 3.75)^2; each coefficient divided by 16.
    const long double small[]
        = { 1.0L, 3.5156229L, 3.0899424L, 1.2067492L, 0.2659732L, 0.0360768L, 0.0045813L };
    t32("besselI0SmallCoefficients", build(7, [&](int i) { return q31(small[i] / 16); }));
    // sqrt(x) e^-x I0(x) for |x| >= 3.75 as a polynomial in 3.75 / x.
    const long double large[] = { 0.39894228L, 0.01328592L, 0.00225319L, -0.00157565L, 0.00916281L,
        -0.02057706L, 0.02635537L, -0.01647633L, 0.00392377L };
    t32("besselI0LargeCoefficients", build(9, [&](int i) { return q31(large[i]); }));
    // 2^(i / 256) / 2 in Q30.
    t32("exp2Table",
        build(257, [](int i) { return std::llround(std::ldexp(std::exp2(i / 256.0L) / 2, 30)); }));
    // 1 / sqrt(2 + i / 128) in Q31, from sqrt(1/2) down to 1/2.
    t32("rsqrtTable", build(257, [](int i) { return q31(1 / std::sqrt(2 + i / 128.0L)); }));
    return { "reader/dsp/window/WindowTables.cpp", text + fileFooter() };
}

} // namespace dsptables
