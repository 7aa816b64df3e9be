// Fuzzes the text conversions on arbitrary bytes. The last input byte picks the caller buffer
// sizes (low nibble: unit capacity, high nibble: Shift_JIS buffer size); every buffer is a heap
// block of exactly that size, so any write past it is caught. Inputs above 4 KiB are skipped.
#include "reader/engine/text/ShiftJis.h"
#include "reader/engine/text/TextConversion.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The count is within the capacity and followed by the terminator.
void checkUnits(int count, const std::uint16_t* units, std::size_t capacity)
{
    require(count >= 0);
    if (capacity == 0) {
        require(count == 0);
        return;
    }
    require(static_cast<std::size_t>(count) < capacity);
    require(units[count] == 0);
}

void decodeInto(const char* text, std::size_t capacity)
{
    std::unique_ptr<std::uint16_t[]> units(new std::uint16_t[capacity]);
    checkUnits(sjisToUcs2(text, units.get(), capacity), units.get(), capacity);
    checkUnits(utf8ToString(text, units.get(), capacity), units.get(), capacity);
}

// The unbounded forms promise to fit in strlen + 1 units.
void decodeUnbounded(const char* text)
{
    const std::size_t capacity = std::strlen(text) + 1;
    std::unique_ptr<std::uint16_t[]> units(new std::uint16_t[capacity]);
    const int sjisCount = sjisToUcs2(text, units.get());
    checkUnits(sjisCount, units.get(), capacity);
    require(sjisCount == sjisToString(text).size());
    for (int i = 0; i < sjisCount && i < 64; ++i) {
        std::unique_ptr<char[]> one(new char[3]);
        const int length = sjisCharToString(units[static_cast<std::size_t>(i)], one.get());
        require(length >= 0 && length <= 2 && one[static_cast<std::size_t>(length)] == '\0');
    }
    checkUnits(utf8ToString(text, units.get()), units.get(), capacity);
}

void encodeInto(const char* text, int size)
{
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size > 0 ? size : 0)]);
    const int copied = utf8ToSjis(text, buffer.get(), size);
    if (size <= 0) {
        require(copied == 0);
        return;
    }
    require(copied >= 0 && copied < size && buffer[static_cast<std::size_t>(copied)] == '\0');
    // No lead byte is left without its trail byte.
    for (int i = 0; i < copied; ++i)
        if (isSjisLeadByte(static_cast<std::uint8_t>(buffer[static_cast<std::size_t>(i)]))) {
            require(i + 1 < copied);
            ++i;
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::uint8_t options = data[size - 1];
    const std::string bytes(reinterpret_cast<const char*>(data), size - 1);
    const char* text = bytes.c_str();

    decodeInto(text, options & 0x0F);
    decodeUnbounded(text);
    encodeInto(text, options >> 4);

    const QString sjisText = sjisToStringN(bytes.data(), static_cast<int>(bytes.size()));
    const std::uint16_t first = sjisFirstChar(text);
    const QString whole = sjisToString(text);
    require(first == (whole.isEmpty() ? 0 : storedUnitFromCode(whole[0].unicode())));
    stringSjisCode(sjisText);

    MallocPtr<char> euc(sjisToEuc(text));
    MallocPtr<char> sjis(stringToSjis(sjisText));
    MallocPtr<char> fromUtf8(stringToEuc(QString::fromUtf8(text)));
    MallocPtr<char> local(eucToLocal(text));
    MallocPtr<std::uint16_t> eucUnits(eucToUcs2(text));
    require(euc && sjis && fromUtf8 && local && eucUnits);
    stringToEucBytes(eucToString(text));

    const std::size_t half = bytes.size() / 2;
    strnCaseDiffer(bytes.data(), bytes.data() + half, static_cast<int>(half));
    return 0;
}
