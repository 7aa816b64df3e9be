#include "GeneratorTableSource.h"

#include <cmath>
#include <functional>

namespace {

const double kPi = std::acos(-1.0);

void writeTable(std::ostream& out, const char* comment, const char* type, const char* name, int count,
    const std::function<long long(int)>& entry)
{
    out << "\n// " << comment << "\nconst " << type << ' ' << name << '[' << count << "] = {";
    for (int j = 0; j < count; ++j)
        out << (j % 8 == 0 ? "\n    " : " ") << entry(j) << (j + 1 < count ? "," : "");
    out << "\n};\n";
}

} // namespace

void writeGeneratorTables(std::ostream& out)
{
    out << "// Written by tools/dsptables from the formulas in its GeneratorTableSource.cpp; do not edit.\n"
           "// clang-format off\n"
           "#include \"reader/dsp/generators/GeneratorTables.h\"\n\nnamespace dsp {\n";
    writeTable(out, "2^30 cos(j pi / 256) rounded for j = 0..128, then a guard entry 0.", "std::int32_t",
        "cosQuarterTable", 130,
        [](int j) { return j <= 128 ? std::llround(std::ldexp(std::cos(j * kPi / 256.0), 30)) : 0LL; });
    writeTable(out, "2^29 (128 / (128 + j))^2 rounded, j = 0..128.", "std::int32_t",
        "gaussInverseSquareTable", 129, [](int j) {
            const double r = 128.0 / (128.0 + j);
            return std::llround(std::ldexp(r * r, 29));
        });
    writeTable(out, "2^27 ln((128 + j) / 256) rounded, j = 0..127.", "std::int32_t", "gaussLogTable", 128,
        [](int j) { return std::llround(std::ldexp(std::log((128.0 + j) / 256.0), 27)); });
    writeTable(out, "2^14 sqrt(256 / (128 + t)) rounded, t = 0..128.", "std::int16_t", "gaussSqrtTable", 129,
        [](int t) { return std::llround(std::ldexp(std::sqrt(256.0 / (128.0 + t)), 14)); });
    out << "\n} // namespace dsp\n";
}
