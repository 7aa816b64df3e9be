// Fuzzes the split of a book's font attribute: arbitrary bytes (cut at the first 0, as the
// attribute arrives) become family names that are never empty, never hold the separator or
// surrounding blanks, and are no more than the separators allow.
#include "reader/ui/dialogs/FontFamilyList.h"

#include "reader/engine/text/TextConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool codecsReady = createTextCodecs();
    (void)codecsReady;
    if (size > 4096)
        return 0;
    const std::string names(reinterpret_cast<const char*>(data), size);
    const QStringList families = fontFamilyCandidates(names.c_str());
    const std::size_t separators = static_cast<std::size_t>(std::count(names.begin(), names.end(), ','));
    require(static_cast<std::size_t>(families.size()) <= separators + 1);
    for (const QString& family : families) {
        require(!family.isEmpty());
        require(!family.contains(QLatin1Char(',')));
        require(family == family.trimmed());
    }
    return 0;
}
