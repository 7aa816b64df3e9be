// Constant tables of the square-root members (generated into DspSqrtTables.cpp by
// tools/dsptables).
#pragma once

#include <cstdint>

namespace dsp::tables {

extern const std::int32_t sqrtRoundTable[257]; // i (i - 1); entry 0 is -1 and entry 256 is 0
extern const std::int32_t sqrtFloorTable[257]; // i^2; entry 256 is 0
extern const std::int32_t sqrtSmallTable[128]; // round(2^27 sqrt(i))
extern const std::int32_t sqrtQ15SmallTable[128]; // floor(2^27 sqrt(i / 32768))
extern const std::int32_t sqrtInverseSquareTable[128]; // round(2^30 (128 / (128 + j))^2)
extern const std::int32_t sqrtRootHalfTable[128]; // round(2^30 sqrt((128 + j) / 256))
extern const std::int32_t sqrtRootWholeTable[128]; // round(2^30 sqrt((128 + j) / 128))

} // namespace dsp::tables
