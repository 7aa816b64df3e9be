// Fuzzes the two cuts of text into Shift_JIS: the search key, where arbitrary bytes read as UTF-8
// text are stored into a buffer of exactly the key's size (the key stays inside it, ends in 0 at
// the returned length, and never ends in a lead byte without its second byte), and pasted text
// written whole as a new text book (every lead byte has its second byte, and the book reads back
// as text without touching memory outside it).
#include "reader/ui/dialogs/SearchKey.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The bytes of a pasted text book: 0-terminated, every double-byte character whole.
void checkPastedText(const QString& text)
{
    const std::unique_ptr<char, decltype(&std::free)> sjis(stringToSjis(text), &std::free);
    require(sjis != nullptr);
    const std::size_t length = std::strlen(sjis.get());
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(sjis.get()[i]);
        if (isLeadByte(b)) {
            require(i + 1 < length && isTrailByte(static_cast<unsigned char>(sjis.get()[i + 1])));
            ++i;
        }
    }
    // The book is read back as the list reads a title.
    (void)sjisToString(sjis.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool codecsReady = createTextCodecs();
    (void)codecsReady;
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Exactly the key's size on the heap, so that a write past it is caught.
    auto key = std::make_unique<char[]>(kSearchKeySize);
    const int n = storeSearchKey(text, key.get(), kSearchKeySize);
    require(n >= 0 && n < kSearchKeySize);
    require(key[static_cast<std::size_t>(n)] == '\0');
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
        if (isLeadByte(b)) {
            require(i + 1 < n);
            ++i;
        }
    }
    checkPastedText(text);
    return 0;
}
