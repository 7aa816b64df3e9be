// Constant tables of the signal generators, generated from their formulas (GeneratorTables.cpp
// is written by tools/dsptables).
#pragma once

#include <cstdint>

namespace dsp::tables {

// 2^30 cos(j pi / 256) rounded for j = 0..128 (a quarter turn), then a guard entry 0 so that
// interpolation at the last point reads inside the table.
extern const std::int32_t cosQuarterTable[130];
// 2^29 (128 / (128 + j))^2 rounded, j = 0..128: the slopes of the Gaussian generator's logarithm.
extern const std::int32_t gaussInverseSquareTable[129];
// 2^27 ln((128 + j) / 256) rounded, j = 0..127.
extern const std::int32_t gaussLogTable[128];
// 2^14 sqrt(256 / (128 + t)) rounded, t = 0..128 (23170 down to 16384).
extern const std::int16_t gaussSqrtTable[129];

} // namespace dsp::tables
