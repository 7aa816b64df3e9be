// The cosine-transform tables: the bit-reversal offsets and the butterfly cosines of every pass
// length, each entry from its formula in long double.
#include "TableSource.h"

#include <cmath>

namespace dsptables {

namespace {

int reverseBits(int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b) {
        reversed = (reversed << 1) | (value & 1);
        value >>= 1;
    }
    return reversed;
}

} // namespace

TableSource dctTables()
{
    const long double pi = std::acos(-1.0L);
    std::string text = fileHeader("DctTables.cpp", "reader/dsp/dct/DctTables.h");
    // Byte offset (4 bytes an element) of the 10-bit reversal of 2(k + 1).
    std::vector<std::int64_t> offsets;
    for (int k = 0; k < 256; ++k)
        offsets.push_back(4 * reverseBits(2 * (k + 1), 10));
    text += tableText("std::int16_t", "dctBitReverseTable", offsets);
    // Blocks for the pass lengths L = 1024, 512, ..., 2: L / 2 values 2^31 cos((4i + 1) pi / (2L)).
    std::vector<std::int64_t> cosines;
    for (int length = 1024; length >= 2; length /= 2) {
        for (int i = 0; i < length / 2; ++i)
            cosines.push_back(std::llround(std::ldexp(std::cos((4 * i + 1) * pi / (2.0L * length)), 31)));
    }
    text += tableText("std::int32_t", "dctCosineTable", cosines);
    return { "reader/dsp/dct/DctTables.cpp", text + fileFooter() };
}

} // namespace dsptables
