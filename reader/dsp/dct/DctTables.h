// Constant tables of the cosine transforms (generated into DctTables.cpp by tools/dsptables).
#pragma once

#include <cstdint>

namespace dsp::tables {

// Byte offset (4 bytes an element) of the 10-bit reversal of 2(k + 1); shifted right by 10 - order
// it is the offset of the order-bit reversal.
extern const std::int16_t dctBitReverseTable[256];
// Blocks for the pass lengths L = 1024, 512, ..., 2 (block L starts at 1024 - L): L / 2 values
// round(2^31 cos((4i + 1) pi / (2L))).
extern const std::int32_t dctCosineTable[1023];

} // namespace dsp::tables
