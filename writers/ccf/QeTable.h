// The probability estimation table of the bilevel arithmetic (MQ) coder, shared by the MQ encoder
// and by its tests.
#pragma once

#include <array>
#include <cstdint>

namespace ccfgen {

struct QeRow {
    uint16_t qe; // LPS probability estimate
    uint8_t nextMps; // state after a renormalisation on the MPS path
    uint8_t nextLps; // state after a renormalisation on the LPS path
    bool switchMps; // the MPS of the context flips when the LPS path is taken
};

constexpr int kQeStateCount = 47;
extern const std::array<QeRow, kQeStateCount> kQeTable;

} // namespace ccfgen
