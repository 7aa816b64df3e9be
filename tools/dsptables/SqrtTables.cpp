// The square-root tables, each entry from its formula in long double.
#include "TableSource.h"

#include <cmath>

namespace dsptables {

TableSource sqrtTables()
{
    std::string text = fileHeader("SqrtTables.cpp", "reader/dsp/functions/DspSqrtTables.h");
    const auto t32 = [&](const std::string& name, const Values& values) {
        text += tableText("std::int32_t", name, values);
    };
    // i (i - 1) bounds the rounded root; the first entry and the last one are never searched.
    t32("sqrtRoundTable", build(257, [](int i) -> std::int64_t {
        return i == 0 ? -1 : i == 256 ? 0 : i * (i - 1);
    }));
    t32("sqrtFloorTable", build(257, [](int i) -> std::int64_t { return i == 256 ? 0 : i * i; }));
    t32("sqrtSmallTable", build(128, [](int i) {
        return std::llround(std::ldexp(std::sqrt(static_cast<long double>(i)), 27));
    }));
    t32("sqrtQ15SmallTable", build(128, [](int i) {
        return static_cast<std::int64_t>(std::floor(std::ldexp(std::sqrt(i / 32768.0L), 27)));
    }));
    t32("sqrtInverseSquareTable", build(128, [](int j) {
        return std::llround(std::ldexp(128.0L * 128.0L / ((128.0L + j) * (128.0L + j)), 30));
    }));
    t32("sqrtRootHalfTable",
        build(128, [](int j) { return std::llround(std::ldexp(std::sqrt((128 + j) / 256.0L), 30)); }));
    t32("sqrtRootWholeTable",
        build(128, [](int j) { return std::llround(std::ldexp(std::sqrt((128 + j) / 128.0L), 30)); }));
    text += fileFooter();
    return { "reader/dsp/functions/DspSqrtTables.cpp", text };
}

} // namespace dsptables
