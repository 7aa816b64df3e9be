// Builders of the Layer III decoder's derived tables (see Mp3Tables.h) and the writer of the
// generated source that holds them. Used by mp3tablegen and by the tests that check the generated
// tables against their formulas and against the standard's code tables.
#pragma once

#include "Mp3Tables.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace mp3gen {

// Powers, transform cosines and windows, intensity ratios: evaluated in double precision and
// rounded to their fixed-point formats.
std::unique_ptr<mp3::DerivedTables> buildDerivedTables();

// Small-magnitude powers from the derived tables, by the decoder's own computation.
std::unique_ptr<mp3::SmallPowerTable> buildSmallPowers(const mp3::DerivedTables& derived);

// The vector kernels' layouts of the derived tables and of the synthesis window.
std::unique_ptr<mp3::SimdLanes> buildSimdLanes(const mp3::DerivedTables& derived);

// Pair lookup of one code table (entry format in Mp3Tables.h); firstBits <= 15.
std::vector<uint32_t> buildPairLookup(const mp3::HuffTable& table, int firstBits);

// The first-level width chosen for a code table: its longest code, at most 10 bits (1 KiB per
// table at most, so that the handful a granule uses stay in the first-level cache).
int pairFirstBits(const mp3::HuffTable& table);

// Count-1 lookup of table A (0) or B (1).
std::vector<uint16_t> buildQuadLookup(int table);

// The whole generated source file, Mp3DerivedTables.cpp.
void writeTablesSource(std::ostream& out);

} // namespace mp3gen
