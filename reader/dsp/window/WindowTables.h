// Constant tables of the window functions (generated into WindowTables.cpp by tools/dsptables).
#pragma once

#include <cstdint>

namespace dsp::tables {

// round(2^30 cos(2 pi i / 1024)) for i = 0..256 (a quarter turn), then a guard 0 that the
// interpolation reads at exactly a quarter turn.
extern const std::int32_t turnCosTable[258];
// Q31 coefficients of I0(x) in (x / 3.75)^2 for |x| < 3.75, each divided by 16.
extern const std::int32_t besselI0SmallCoefficients[7];
// Q31 coefficients of sqrt(x) e^-x I0(x) in 3.75 / x for |x| >= 3.75.
extern const std::int32_t besselI0LargeCoefficients[9];
// round(2^30 2^(i / 256) / 2), i = 0..256.
extern const std::int32_t exp2Table[257];
// round(2^31 / sqrt(2 + i / 128)), i = 0..256.
extern const std::int32_t rsqrtTable[257];

} // namespace dsp::tables
