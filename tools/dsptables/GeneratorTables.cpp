// The signal generators' tables, each entry from its formula in long double.
#include "TableSource.h"

#include <cmath>

namespace dsptables {

namespace {

const long double kPi = std::acos(-1.0L);

} // namespace

TableSource generatorTables()
{
    std::string text = fileHeader("GeneratorTables.cpp", "reader/dsp/generators/GeneratorTables.h");
    // A quarter turn of the cosine in Q30, then a guard entry 0 for interpolation at its end.
    text += tableText("std::int32_t", "cosQuarterTable", build(130, [](int j) -> std::int64_t {
        return j <= 128 ? std::llround(std::ldexp(std::cos(j * kPi / 256), 30)) : 0;
    }));
    text += tableText("std::int32_t", "gaussInverseSquareTable", build(129, [](int j) {
        const long double r = 128.0L / (128.0L + j);
        return std::llround(std::ldexp(r * r, 29));
    }));
    text += tableText("std::int32_t", "gaussLogTable",
        build(128, [](int j) { return std::llround(std::ldexp(std::log((128.0L + j) / 256.0L), 27)); }));
    text += tableText("std::int16_t", "gaussSqrtTable",
        build(129, [](int t) { return std::llround(std::ldexp(std::sqrt(256.0L / (128.0L + t)), 14)); }));
    text += fileFooter();
    return { "reader/dsp/generators/GeneratorTables.cpp", text };
}

} // namespace dsptables
