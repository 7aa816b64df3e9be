// Shift_JIS characters of the XML reader as UTF-16 units, decoded once through the engine's
// Shift_JIS codec into tables (the reader meets one character at a time, and a codec call per
// character would dominate the parse).
#pragma once

#include <cstdint>

// The unit of a one-byte character 0x80-0xFF (half-width katakana 0xA1-0xDF; U+FFFD where the
// codec has none).
std::uint16_t sjisSingleByteUnit(std::uint8_t byte);
// The unit of the two-byte character `lead` (0x81-0x9F, 0xE0-0xFC), `trail` (0x40-0x7E,
// 0x80-0xFC); U+FFFD for a pair outside those ranges or one the codec does not map.
std::uint16_t sjisPairUnit(std::uint8_t lead, std::uint8_t trail);
// True for a byte that can follow a lead byte.
inline bool isSjisTrailByte(std::uint8_t byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}
