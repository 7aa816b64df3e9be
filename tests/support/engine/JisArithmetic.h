// JIS X 0208 row/cell arithmetic for the text conversion tests: the Shift_JIS and EUC-JP bytes of
// a code worked out without any codec, so that they can judge the codecs.
#pragma once

#include <optional>
#include <string>

namespace jis {

// Rows and cells run from 1 to 94. EUC-JP adds 0xA0 to both; Shift_JIS packs two rows into one
// lead byte (0x81-0x9F, 0xE0-0xEF) and puts odd rows' cells at 0x40-0x7E, 0x80-0x9E and even
// rows' cells at 0x9F-0xFC.
inline std::string sjisOf(int row, int cell)
{
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = (row % 2 == 1) ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
    return std::string { static_cast<char>(lead), static_cast<char>(trail) };
}

inline std::string eucOf(int row, int cell)
{
    return std::string { static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0) };
}

// An EUC-JP string turned into Shift_JIS byte by byte: ASCII stays, a two-byte JIS code goes
// through its row and cell, 0x8E introduces a half-width katakana byte. Empty when the input is
// not EUC-JP that Shift_JIS can hold (JIS X 0212, broken pairs).
inline std::optional<std::string> eucToSjisArithmetic(const std::string& euc)
{
    std::string sjis;
    for (std::size_t i = 0; i < euc.size(); ++i) {
        const auto byte = static_cast<unsigned char>(euc[i]);
        if (byte < 0x80) {
            sjis += static_cast<char>(byte);
            continue;
        }
        if (i + 1 >= euc.size())
            return std::nullopt;
        const auto next = static_cast<unsigned char>(euc[i + 1]);
        if (byte == 0x8E && next >= 0xA1 && next <= 0xDF) {
            sjis += static_cast<char>(next);
        } else if (byte >= 0xA1 && byte <= 0xFE && next >= 0xA1 && next <= 0xFE) {
            sjis += sjisOf(byte - 0xA0, next - 0xA0);
        } else {
            return std::nullopt;
        }
        ++i;
    }
    return sjis;
}

} // namespace jis
