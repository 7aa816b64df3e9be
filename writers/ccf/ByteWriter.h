// Appends big-endian fields to a byte vector: the byte order of every number in JBIG2 files and
// in the plane streams.
#pragma once

#include <cstdint>
#include <vector>

namespace ccfgen {

inline void putU8(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
}

inline void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value >> 16);
    putU16(out, value & 0xFFFF);
}

inline void putBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace ccfgen
