// The tables are filled on first use from the same codec that decodes every other Shift_JIS text
// of the engine, so the reader agrees with it character for character.
#include "reader/engine/xml/XmlSjisUnits.h"

#include "reader/engine/text/ShiftJis.h"
#include "reader/engine/text/TextConversion.h"

#include <QString>

#include <array>

namespace {

// Turns Shift_JIS bytes into single UTF-16 units by table lookup. The first lookup that needs a
// table builds both through `tables()`, one codec call per character, and later lookups just index
// them. Whatever has no single unit reads as U+FFFD, so callers get no error status.
constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1); // 60 lead bytes
constexpr int kTrailCount = 0xFC - 0x40 + 1; // 189 trail positions, 0x7F among them
constexpr std::uint16_t kReplacement = 0xFFFD;

int leadIndex(std::uint8_t lead)
{
    // Closes the gap between the two lead ranges: 0x9F gives 30, 0xE0 gives 31 and 0xFC gives 59,
    // the last row.
    return lead <= 0x9F ? lead - 0x81 : (0x9F - 0x81 + 1) + (lead - 0xE0);
}

std::uint16_t decodeOne(const char* bytes, int length)
{
    const QString decoded = sjisToStringN(bytes, length);
    // An empty result or one of several units cannot fit a table slot, so it becomes U+FFFD.
    return decoded.size() == 1 ? decoded.at(0).unicode() : kReplacement;
}

struct SjisTables {
    std::array<std::uint16_t, 128> single {};
    std::array<std::uint16_t, kLeadCount * kTrailCount> pairs {};

    SjisTables()
    {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char bytes[1] = { static_cast<char>(byte) };
            single[static_cast<std::size_t>(byte - 0x80)]
                = isSjisLeadByte(static_cast<std::uint8_t>(byte)) ? kReplacement : decodeOne(bytes, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isSjisLeadByte(static_cast<std::uint8_t>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = { static_cast<char>(lead), static_cast<char>(trail) };
                const std::size_t index = static_cast<std::size_t>(
                    leadIndex(static_cast<std::uint8_t>(lead)) * kTrailCount + (trail - 0x40));
                // 0x7F is no trail byte but keeps its slot, so the column stays a plain `trail -
                // 0x40`.
                pairs[index] = trail == 0x7F ? kReplacement : decodeOne(bytes, 2);
            }
        }
    }
};

const SjisTables& tables()
{
    static const SjisTables built;
    return built;
}

} // namespace

std::uint16_t sjisSingleByteUnit(std::uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    return tables().single[static_cast<std::size_t>(byte - 0x80)];
}

std::uint16_t sjisPairUnit(std::uint8_t lead, std::uint8_t trail)
{
    // Must come before the indexing: lead 0x81 with trail 0x20 would give index -32, outside the
    // table.
    if (!isSjisLeadByte(lead) || !isSjisTrailByte(trail))
        return kReplacement;
    return tables().pairs[static_cast<std::size_t>(leadIndex(lead) * kTrailCount + (trail - 0x40))];
}
