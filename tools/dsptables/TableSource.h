// One generated source file of constant tables: its path under the repository root and its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsptables {

struct TableSource {
    std::string path;
    std::string text;
};

// The opening of a generated file: what made it, the includes and the namespace.
std::string fileHeader(const std::string& generator, const std::string& include);
std::string fileFooter();

using Values = std::vector<std::int64_t>;

// Entries entry(0) .. entry(count - 1) of a table given by its formula.
template <typename Entry> Values build(int count, Entry entry)
{
    Values values;
    for (int i = 0; i < count; ++i)
        values.push_back(entry(i));
    return values;
}

// `const <type> <name>[count] = { ... };`, eight values to a line.
std::string tableText(
    const std::string& type, const std::string& name, const std::vector<std::int64_t>& values);

// The exponential and logarithm tables (reader/dsp/functions/DspExpLogTables.cpp).
TableSource expLogTables();

// The square-root tables (reader/dsp/functions/DspSqrtTables.cpp).
TableSource sqrtTables();

// The signal generators' tables (reader/dsp/generators/GeneratorTables.cpp).
TableSource generatorTables();

// The cosine-transform tables (reader/dsp/dct/DctTables.cpp).
TableSource dctTables();

// The window-function tables (reader/dsp/window/WindowTables.cpp).
TableSource windowTables();

// The transform tables (reader/dsp/fft/DspFftTables.cpp).
TableSource fftTables();

} // namespace dsptables
