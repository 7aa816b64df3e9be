// The Shift_JIS lead-byte test, the one rule every byte walk over Shift_JIS text shares: a byte in
// 0x81-0x9F or 0xE0-0xFC begins a two-byte character (its second byte may be anything but 0 in
// the engine's 0-terminated blocks); every other byte is a character of its own (ASCII or
// half-width katakana 0xA1-0xDF).
#pragma once

#include <cstddef>
#include <cstdint>

inline bool isSjisLeadByte(std::uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when the byte at `index` of the 0-terminated `text` begins a two-byte character, walking
// from the start (a lead byte takes the next byte with it unless that is the terminator).
inline bool isLeadByteAt(const std::uint8_t* text, std::size_t index)
{
    if (!text)
        return false;
    std::size_t i = 0;
    while (i < index) {
        if (text[i] == 0)
            return false;
        i += isSjisLeadByte(text[i]) && text[i + 1] != 0 ? 2 : 1;
    }
    return i == index && isSjisLeadByte(text[i]) && text[i + 1] != 0;
}
