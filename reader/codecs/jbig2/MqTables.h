// Tables of the MQ arithmetic decoder: the 47-state probability estimation table and the two
// byte-input increments.
#pragma once

#include <array>
#include <cstdint>

constexpr int kMqStateCount = 47;

// Row r of the probability table at kMqStates[4 r]: Qe, SWITCH, 4 × NLPS, 4 × NMPS. A context's
// state byte holds 4 × its row, so it indexes this array directly.
enum : int { kMqQe = 0, kMqSwitch = 1, kMqNlps = 2, kMqNmps = 3 };
extern const std::uint32_t kMqStates[kMqStateCount * 4];

// The additions to the C register when byte B is read: after a byte other than 0xFF
// (0xFF00 − (B << 8)), and after 0xFF (0xFE00 − (B << 9)), in 32-bit wrap-around.
constexpr std::array<std::uint32_t, 256> mqByteInTable(bool afterFF)
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t b = 0; b < 256; ++b)
        table[b] = afterFF ? 0xFE00u - (b << 9) : 0xFF00u - (b << 8);
    return table;
}
inline constexpr std::array<std::uint32_t, 256> kMqByteInPlain = mqByteInTable(false);
inline constexpr std::array<std::uint32_t, 256> kMqByteInAfterFF = mqByteInTable(true);
