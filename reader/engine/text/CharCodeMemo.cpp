// The memo tables of one-character conversions: 32-bit entries, 0 while a value is unknown.
#include "reader/engine/text/CharCodeMemo.h"

#include "reader/engine/text/TextConversion.h"

#include <memory>

namespace {

// Entry layout: bit 16 set once the value is known; bit 17 set when the input decodes to nothing;
// bits 0-15 the character (decoders) or the Shift_JIS code (encoder).
constexpr std::uint32_t kKnown = 0x10000;
constexpr std::uint32_t kDecodesToNothing = 0x20000;
constexpr std::size_t kPairEntries = 0x10000; // every two-byte sequence
constexpr std::size_t kByteEntries = 0x100;
constexpr std::size_t kUnitEntries = 0x10000; // every UTF-16 unit

// Made on first use: 256 KiB each, which a reader without books never needs.
std::unique_ptr<std::uint32_t[]>& pairTable()
{
    static std::unique_ptr<std::uint32_t[]> table;
    return table;
}

std::unique_ptr<std::uint32_t[]>& unitTable()
{
    static std::unique_ptr<std::uint32_t[]> table;
    return table;
}

std::uint32_t decodedEntry(const QString& decoded)
{
    return decoded.isEmpty() ? kKnown | kDecodesToNothing : kKnown | decoded.at(0).unicode();
}

bool fromEntry(std::uint32_t entry, QChar* character)
{
    if (entry & kDecodesToNothing)
        return false;
    *character = QChar(static_cast<char16_t>(entry & 0xFFFF));
    return true;
}

} // namespace

bool firstCharOfSjisPair(const std::uint8_t* bytes, QChar* character)
{
    std::unique_ptr<std::uint32_t[]>& table = pairTable();
    if (!table)
        table = std::make_unique<std::uint32_t[]>(kPairEntries);
    std::uint32_t& entry = table[static_cast<std::size_t>(bytes[0]) << 8 | bytes[1]];
    if (!entry)
        entry = decodedEntry(sjisToStringN(reinterpret_cast<const char*>(bytes), 2));
    return fromEntry(entry, character);
}

bool firstCharOfSjisByte(std::uint8_t byte, QChar* character)
{
    static std::uint32_t table[kByteEntries] = {};
    std::uint32_t& entry = table[byte];
    if (!entry)
        entry = decodedEntry(sjisToStringN(reinterpret_cast<const char*>(&byte), 1));
    return fromEntry(entry, character);
}

std::uint16_t sjisCodeOfFirstChar(const QString& text)
{
    if (text.isEmpty())
        return 0;
    std::unique_ptr<std::uint32_t[]>& table = unitTable();
    if (!table)
        table = std::make_unique<std::uint32_t[]>(kUnitEntries);
    std::uint32_t& entry = table[text.at(0).unicode()];
    if (!entry)
        entry = kKnown | stringSjisCode(text);
    return static_cast<std::uint16_t>(entry & 0xFFFF);
}
