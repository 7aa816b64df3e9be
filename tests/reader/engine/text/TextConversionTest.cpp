// Japanese text conversion: every JIS X 0208 and row 13 code through all four text forms,
// judged by row/cell arithmetic and by glibc's iconv as an independent mapping; then the small
// behaviours callers rely on, as one table each.
#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/JisArithmetic.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Decodes with glibc's iconv; nullopt when it rejects the input.
std::optional<QString> iconvDecode(const char* fromCode, const std::string& bytes)
{
    // Output is UTF-16LE so that the bytes can be read as char16_t on a little-endian host. A
    // fresh descriptor per call means no shift state carries over from an earlier input.
    iconv_t cd = iconv_open("UTF-16LE", fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // iconv takes pointers to mutable data and advances them, so it works on a copy and the
    // caller's bytes stay as they are.
    std::string input = bytes;
    // Room for 32 UTF-16 units, while the callers here pass a single character. Longer output
    // would make iconv fail and the result nullopt.
    char out[64];
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A non-negative result counts irreversible conversions and is accepted. Only -1 or leftover
    // input bytes count as a rejection.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), (outPtr - out) / 2);
}

std::string hex(const std::string& bytes)
{
    std::string text;
    char part[4];
    // Taking each byte as unsigned char keeps 0x82 from being sign-extended, which would print as
    // FFFFFF82 and be cut by the four-byte buffer.
    for (unsigned char byte : bytes) {
        std::snprintf(part, sizeof part, "%02X", byte);
        text += part;
    }
    return text;
}

// Takes ownership of a malloced result and copies it before the holder goes away. Null becomes
// "<null>", so a test that expects "" also proves that a real, empty string was returned.
std::string owned(char* malloced)
{
    MallocPtr<char> holder(malloced);
    return holder ? std::string(holder.get()) : std::string("<null>");
}

std::uint16_t storedOf(const QString& one)
{
    // The empty case is handled first because one[0] needs at least one character. The conversion
    // uses the codec's own helper, so the byte order itself is pinned separately, by the memcpy
    // check on あ.
    return storedUnitFromCode(one.isEmpty() ? 0 : one[0].unicode());
}

// One code of the walk: its bytes in both forms, and the bytes it must encode back to.
struct CodeCase {
    std::string label;
    std::string sjis, euc;
    QString expectedText; // empty: take the codec's decoding (checked against iconv)
    // These equal sjis and euc except for the nine row 13 duplicates, which encode to the bytes of
    // their JIS X 0208 twin.
    std::string backSjis, backEuc;
};

// Runs every conversion on one code; returns the first failure or an empty string.
std::string checkCode(const CodeCase& c)
{
    // This decoding is the reference for the checks that follow, so it is validated before
    // anything is compared with it.
    const QString text = sjisToString(c.sjis.c_str());
    // U+FFFD is the replacement character Qt puts in for bytes it cannot decode.
    if (text.size() != 1 || text[0].unicode() == 0xFFFD)
        return "sjis does not decode to one character";
    if (!c.expectedText.isEmpty() && text != c.expectedText)
        return "sjis decodes to the wrong character";
    if (eucToString(c.euc.c_str()) != text)
        return "euc and sjis decode differently";
    // The comparison is with backSjis, not sjis: a character with two codes can only encode to one
    // of them.
    if (owned(stringToSjis(text)) != c.backSjis)
        return "stringToSjis gives " + hex(owned(stringToSjis(text)));
    if (owned(stringToEuc(text)) != c.backEuc)
        return "stringToEuc gives " + hex(owned(stringToEuc(text)));
    // The direct conversion must give the same bytes as going through the character, so a row 13
    // duplicate comes out as its twin here too.
    if (owned(sjisToEuc(c.sjis.c_str())) != c.backEuc)
        return "sjisToEuc differs";

    const QByteArray utf8 = text.toUtf8();
    char sjisBuffer[8];
    // The return value is the byte count without the terminator, and comparing the buffer as a C
    // string proves that the terminator was written.
    if (utf8ToSjis(utf8.constData(), sjisBuffer, sizeof sjisBuffer) != static_cast<int>(c.backSjis.size())
        || c.backSjis != sjisBuffer)
        return "utf8ToSjis differs";
    // Filling with 0xFFFF means the zero expected in units[1] can only come from the call.
    std::uint16_t units[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    if (utf8ToString(utf8.constData(), units, 4) != 1 || units[0] != storedOf(text) || units[1] != 0)
        return "utf8ToString differs";

    // The previous decoder left a zero in units[1], so the array is refilled before the next one
    // is judged.
    std::fill(std::begin(units), std::end(units), 0xFFFF);
    if (sjisToUcs2(c.sjis.c_str(), units) != 1 || units[0] != storedOf(text) || units[1] != 0)
        return "sjisToUcs2 differs";
    // units[0] still holds the sjisToUcs2 result just checked against the text, and it serves as
    // the expected stored unit from here on.
    if (sjisFirstChar(c.sjis.c_str()) != units[0])
        return "sjisFirstChar differs";
    char oneChar[3];
    if (sjisCharToString(units[0], oneChar) != static_cast<int>(c.backSjis.size()) || c.backSjis != oneChar)
        return "sjisCharToString differs";
    // The holder releases the allocated array on the failure return as well as on success.
    MallocPtr<std::uint16_t> eucUnits(eucToUcs2(c.euc.c_str()));
    if (!eucUnits || eucUnits.get()[0] != units[0] || eucUnits.get()[1] != 0)
        return "eucToUcs2 differs";
    // Viewed as unsigned char so that bytes from 0x80 up do not turn negative when they are
    // shifted and combined.
    const auto back = reinterpret_cast<const unsigned char*>(c.backSjis.data());
    // The first byte goes in the low half: あ, bytes 82 A0, gives 0xA082, and a single byte such as
    // 41 gives 0x0041.
    const std::uint16_t code
        = static_cast<std::uint16_t>(back[0] | (c.backSjis.size() > 1 ? back[1] << 8 : 0));
    if (stringSjisCode(text) != code)
        return "stringSjisCode differs";
    return std::string();
}

// The nine cells of row 13 that repeat a JIS X 0208 character, and their twins (row, cell).
const std::map<int, std::pair<int, int>> kRow13Duplicates = {
    { 80, { 2, 66 } }, // ≒
    { 81, { 2, 65 } }, // ≡
    { 82, { 2, 73 } }, // ∫
    { 85, { 2, 69 } }, // √
    { 86, { 2, 61 } }, // ⊥
    { 87, { 2, 60 } }, // ∠
    { 90, { 2, 72 } }, // ∵
    { 91, { 2, 33 } }, // ∩
    { 92, { 2, 32 } }, // ∪
};

// Collects one CodeCase per code, then runs checkCode on them all. Rows 1-84 must be collected
// before row 13, because the row 13 loop looks up twins in the map that the first loop fills. The
// totals at the end keep the walk from passing with codes silently left out.
TEST(TextConversion, EveryJisX0208AndRow13CodeRoundTrips)
{
    ASSERT_TRUE(createTextCodecs());
    std::vector<CodeCase> cases;
    std::map<char16_t, std::pair<int, int>> jisCodeOf;

    // Single bytes: ASCII (0x1A, 0x1C and 0x7F included) and half-width katakana.
    for (int byte = 0x01; byte <= 0xDF; ++byte) {
        // 0x81 to 0x9F are lead bytes of two-byte Shift_JIS codes, so they are no characters on
        // their own. What remains is 127 ASCII and 63 katakana bytes, 190 cases.
        if (byte >= 0x80 && byte < 0xA1)
            continue;
        const bool kana = byte >= 0xA1;
        CodeCase c;
        c.label = "byte " + hex(std::string(1, static_cast<char>(byte)));
        c.sjis = std::string(1, static_cast<char>(byte));
        // EUC-JP writes half-width katakana as 0x8E followed by the same byte: B1 becomes 8E B1.
        c.euc = kana ? std::string { '\x8E', static_cast<char>(byte) } : c.sjis;
        // Half-width katakana run in the same order in both sets: 0xB1 is 0x10 past 0xA1, which
        // gives U+FF71, ｱ.
        c.expectedText = QString(QChar(kana ? 0xFF61 + (byte - 0xA1) : byte));
        c.backSjis = c.sjis;
        c.backEuc = c.euc;
        cases.push_back(c);
    }
    const std::size_t singleByteCount = cases.size();

    // JIS X 0208 rows 1-84: a cell is valid when glibc's strict EUC-JP decoder accepts it. The
    // character expected is glibc's code page 932 reading of the Shift_JIS bytes.
    int jisCount = 0, iconvDisagreements = 0;
    for (int row = 1; row <= 84; ++row)
        for (int cell = 1; cell <= 94; ++cell) {
            // Row 13 lies inside this range but is not part of JIS X 0208. If the decoder accepted
            // it here, its codes would be collected twice and the count of 6879 would not hold.
            if (!iconvDecode("EUC-JP", jis::eucOf(row, cell)))
                continue;
            // Counted before the CP932 reading, so a disagreement shows up in its own counter and
            // does not disturb the JIS total.
            ++jisCount;
            CodeCase c;
            c.label = "JIS " + std::to_string(row) + "-" + std::to_string(cell);
            c.sjis = jis::sjisOf(row, cell);
            c.euc = jis::eucOf(row, cell);
            const std::optional<QString> cp932Text = iconvDecode("CP932", c.sjis);
            if (!cp932Text || cp932Text->size() != 1) {
                ++iconvDisagreements;
                ADD_FAILURE() << c.label << ": glibc CP932 cannot read it";
                continue;
            }
            c.expectedText = *cp932Text;
            c.backSjis = c.sjis;
            c.backEuc = c.euc;
            // Keyed by a single UTF-16 unit, which is enough because the size was checked to be 1
            // above.
            jisCodeOf[c.expectedText[0].unicode()] = { row, cell };
            cases.push_back(c);
        }

    // Row 13 special characters: valid where glibc's code page 932 reads the Shift_JIS bytes.
    int row13Count = 0;
    std::map<int, std::pair<int, int>> duplicatesFound;
    for (int cell = 1; cell <= 94; ++cell) {
        const std::optional<QString> cp932Text = iconvDecode("CP932", jis::sjisOf(13, cell));
        if (!cp932Text)
            continue;
        ++row13Count;
        CodeCase c;
        c.label = "row 13-" + std::to_string(cell);
        c.sjis = jis::sjisOf(13, cell);
        c.euc = jis::eucOf(13, cell);
        c.expectedText = *cp932Text;
        c.backSjis = c.sjis;
        c.backEuc = c.euc;
        // A character already seen in rows 1-84 must encode to that earlier code. Cell 80, ≒, is
        // 87 90 in Shift_JIS but is expected back as 81 E0, row 2 cell 66.
        const auto twin = jisCodeOf.find(c.expectedText[0].unicode());
        if (twin != jisCodeOf.end()) {
            duplicatesFound[cell] = twin->second;
            c.backSjis = jis::sjisOf(twin->second.first, twin->second.second);
            c.backEuc = jis::eucOf(twin->second.first, twin->second.second);
        }
        cases.push_back(c);
    }

    int roundTrips = 0, toTwin = 0, failures = 0;
    for (const CodeCase& c : cases) {
        const std::string failure = checkCode(c);
        if (!failure.empty()) {
            // Only the first 20 failures are reported one by one, but the increment runs for each,
            // so the final count stays complete.
            if (++failures <= 20)
                ADD_FAILURE() << c.label << " (" << hex(c.sjis) << "): " << failure;
            continue;
        }
        // Unequal bytes mean a duplicate that correctly went to its twin, since checkCode has
        // already passed.
        if (c.backSjis == c.sjis)
            ++roundTrips;
        else
            ++toTwin;
    }
    std::printf("single bytes %zu, JIS X 0208 codes %d, row 13 codes %d: %d round trips, %d encode "
                "to their JIS X 0208 twin, %d failures\n",
        singleByteCount, jisCount, row13Count, roundTrips, toTwin, failures);

    EXPECT_EQ(jisCount, 6879); // the graphic characters of JIS X 0208:1997
    EXPECT_EQ(row13Count, 83);
    EXPECT_EQ(iconvDisagreements, 0);
    // Compares cells and twins together, so a missing, extra or wrongly paired duplicate fails
    // even if the number of them is right.
    EXPECT_EQ(duplicatesFound, kRow13Duplicates);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(toTwin, 9);
    // Every case except the nine duplicates comes back to its own bytes: 190 + 6879 + 83 - 9 =
    // 7143.
    EXPECT_EQ(roundTrips, static_cast<int>(singleByteCount) + jisCount + row13Count - 9);
}

// The other Unicode spellings of seven JIS X 0208 codes, as UTF-8 text from outside brings them.
TEST(TextConversion, JisStyleSpellingsEncodeToTheSameBytes)
{
    struct Case {
        // Both spellings encode to the same bytes, but decoding yields only cp932Style.
        char16_t jisStyle, cp932Style;
        const char* sjis;
        const char* euc;
    };
    static const Case cases[] = {
        { 0x301C, 0xFF5E, "\x81\x60", "\xA1\xC1" }, // 〜
        { 0x2016, 0x2225, "\x81\x61", "\xA1\xC2" }, // ‖
        { 0x2212, 0xFF0D, "\x81\x7C", "\xA1\xDD" }, // −
        { 0x2014, 0x2015, "\x81\x5C", "\xA1\xBD" }, // ―
        { 0x00A2, 0xFFE0, "\x81\x91", "\xA1\xF1" }, // ¢
        { 0x00A3, 0xFFE1, "\x81\x92", "\xA1\xF2" }, // £
        { 0x00AC, 0xFFE2, "\x81\xCA", "\xA2\xCC" }, // ¬
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(c.jisStyle));
        // glibc's EUC-JP reads the bytes with one of the two spellings (the JIS way, except for
        // ―, which it reads as U+2015); both spellings must land on the same bytes.
        const std::optional<QString> glibcText = iconvDecode("EUC-JP", c.euc);
        // An empty optional equals neither string, so a rejection by iconv fails here as well.
        ASSERT_TRUE(glibcText == QString(QChar(c.jisStyle)) || glibcText == QString(QChar(c.cp932Style)));
        for (char16_t code : { c.jisStyle, c.cp932Style }) {
            const QString text(QChar { code });
            EXPECT_EQ(owned(stringToSjis(text)), c.sjis);
            EXPECT_EQ(owned(stringToEuc(text)), c.euc);
            char buffer[4];
            EXPECT_EQ(utf8ToSjis(text.toUtf8().constData(), buffer, sizeof buffer), 2);
            EXPECT_STREQ(buffer, c.sjis);
            std::uint16_t units[2];
            EXPECT_EQ(utf8ToString(text.toUtf8().constData(), units, 2), 1);
            // Units are normalised on the way in: U+301C from UTF-8 is stored as U+FF5E, the
            // spelling that decoding Shift_JIS gives.
            EXPECT_EQ(codeFromStoredUnit(units[0]), c.cp932Style);
        }
        // Text in the jisStyle spelling therefore does not survive encoding and decoding
        // unchanged; it returns in the other spelling.
        EXPECT_EQ(sjisToString(c.sjis), QString(QChar(c.cp932Style)));
    }
}

TEST(TextConversion, UnitArraysAndSingleCharacters)
{
    // "あ" is U+3042: stored high byte first.
    std::uint16_t units[4] = { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    EXPECT_EQ(sjisToUcs2("\x82\xA0", units), 1);
    unsigned char stored[2];
    // Copying to bytes shows the order in memory, which comparing 16-bit values would hide.
    std::memcpy(stored, &units[0], 2);
    EXPECT_EQ(stored[0], 0x30);
    EXPECT_EQ(stored[1], 0x42);
    EXPECT_EQ(units[1], 0);
    EXPECT_EQ(sjisFirstChar("\x82\xA0\x82\xA2"), units[0]);
    char buffer[3] = { 'x', 'x', 'x' };
    EXPECT_EQ(sjisCharToString(units[0], buffer), 2);
    EXPECT_STREQ(buffer, "\x82\xA0");
    // sjisCharToString takes a unit in stored order, so a plain code has to go through
    // storedUnitFromCode first.
    EXPECT_EQ(sjisCharToString(storedUnitFromCode(u'A'), buffer), 1);
    EXPECT_STREQ(buffer, "A");

    struct CodeCase {
        QString text;
        std::uint16_t code;
    };
    static const CodeCase codes[] = {
        { QStringLiteral("A"), 0x0041 },
        { QStringLiteral("あ"), 0xA082 },
        { QStringLiteral("あいう"), 0xA082 }, // only the first character counts
        { QString(), 0 },
        { QStringLiteral("ｱ"), 0x00B1 },
    };
    for (const CodeCase& c : codes)
        EXPECT_EQ(stringSjisCode(c.text), c.code) << c.text.toStdString();

    // Empty and null inputs give the terminator alone.
    for (const char* text : { "", static_cast<const char*>(nullptr) }) {
        // Refilled for each input, since the null round would otherwise find the zero left by the
        // empty one.
        std::fill(std::begin(units), std::end(units), 0xFFFF);
        EXPECT_EQ(sjisToUcs2(text, units), 0);
        EXPECT_EQ(units[0], 0);
        EXPECT_EQ(utf8ToString(text, units), 0);
        EXPECT_EQ(sjisFirstChar(text), 0);
        EXPECT_TRUE(sjisToString(text).isEmpty());
        EXPECT_TRUE(eucToString(text).isEmpty());
        // owned() turns a null pointer into "<null>", so this demands an allocated empty string
        // even for null input.
        EXPECT_EQ(owned(sjisToEuc(text)), "");
        EXPECT_EQ(owned(eucToLocal(text)), "");
    }
    EXPECT_EQ(owned(stringToSjis(QString())), "");
    EXPECT_EQ(owned(stringToEuc(QString())), "");

    // Exactly `length` bytes, zeros included.
    EXPECT_EQ(sjisToStringN("A\0B\x82\xA0", 5), QString::fromUtf8("A\0Bあ", 6));
    // A negative length gives an empty string instead of being taken as a huge size.
    EXPECT_TRUE(sjisToStringN("AB", -1).isEmpty());

    MallocPtr<std::uint16_t> fromQString(qstringToUcs2(QStringLiteral("Aあ")));
    ASSERT_TRUE(fromQString);
    EXPECT_EQ(codeFromStoredUnit(fromQString.get()[0]), u'A');
    EXPECT_EQ(codeFromStoredUnit(fromQString.get()[1]), u'あ');
    EXPECT_EQ(fromQString.get()[2], 0);
    EXPECT_EQ(owned(eucToLocal("\xA1\xA3")), "。"); // local 8-bit is UTF-8 on Linux
}

// The bounded unit decoders never write past the capacity and never split a surrogate pair.
TEST(TextConversion, BoundedDecodersStopAtCapacity)
{
    struct Case {
        const char* name;
        int (*decode)(const char*, std::uint16_t*, std::size_t) noexcept;
        const char* text;
        // Capacity counts units including the terminator, while expectedCount leaves the
        // terminator out.
        std::size_t capacity;
        int expectedCount;
    };
    // With capacity 3 there is room for two units and the terminator. After "a" only one unit is
    // free, so the two-unit emoji is dropped whole and the count is 1; capacity 4 holds all three
    // units. Each of the invalid bytes FF FE 80 yields one unit.
    static const Case cases[] = {
        { "sjis fits", sjisToUcs2, "\x82\xA0\x82\xA2\x82\xA4", 4, 3 },
        { "sjis cut", sjisToUcs2, "\x82\xA0\x82\xA2\x82\xA4", 3, 2 },
        { "sjis only terminator", sjisToUcs2, "\x82\xA0", 1, 0 },
        { "sjis no room", sjisToUcs2, "\x82\xA0", 0, 0 },
        { "utf8 pair kept whole", utf8ToString, "a\xF0\x9F\x98\x80", 4, 3 },
        { "utf8 pair not split", utf8ToString, "a\xF0\x9F\x98\x80", 3, 1 },
        { "utf8 invalid bytes", utf8ToString, "\xFF\xFE\x80", 8, 3 },
    };
    for (const Case& c : cases) {
        std::uint16_t units[8];
        // 0xBEEF marks untouched units, so a write past the capacity is visible in the loop below.
        std::fill(std::begin(units), std::end(units), 0xBEEF);
        const int count = c.decode(c.text, units, c.capacity);
        EXPECT_EQ(count, c.expectedCount) << c.name;
        // With capacity 0 not even a terminator may be written; the loop below then checks the
        // whole array from index 0.
        if (c.capacity > 0) {
            EXPECT_EQ(units[count], 0) << c.name;
        }
        for (std::size_t i = c.capacity; i < 8; ++i)
            EXPECT_EQ(units[i], 0xBEEF) << c.name << " wrote past the capacity at " << i;
    }
}

TEST(TextConversion, Utf8ToSjisCutsOnCharacterBoundaries)
{
    struct Case {
        const char* name;
        const char* utf8;
        // size includes the terminator, and expected is the number of bytes really written, not
        // the length the full text would need.
        int size;
        int expected;
        // Null means the buffer must stay untouched, as opposed to "", which requires a
        // terminator.
        const char* bytes;
    };
    // Size 6 leaves five bytes for text. "abc" and あ fill them exactly, while あいうえお fits only two
    // whole characters, four bytes.
    static const Case cases[] = {
        { "fits", "abcあいうd", 16, 10,
            "abc\x82\xA0\x82\xA2\x82\xA4"
            "d" },
        { "cut at size - 1", "abcあいうd", 6, 5, "abc\x82\xA0" },
        // Size - 1 would fall inside い: the lead byte alone is never left at the end.
        { "cut before a split character", "あいうえお", 6, 4, "\x82\xA0\x82\xA2" },
        { "room for the terminator only", "abc", 1, 0, "" },
        { "no buffer room", "abc", 0, 0, nullptr },
        { "null text", nullptr, 4, 0, "" },
    };
    for (const Case& c : cases) {
        // Larger than the biggest size in the table, 16, so bytes always remain behind the limit
        // to reveal an overrun.
        char buffer[20];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(utf8ToSjis(c.utf8, buffer, c.size), c.expected) << c.name;
        if (c.bytes) {
            EXPECT_STREQ(buffer, c.bytes) << c.name;
        } else {
            EXPECT_EQ(buffer[0], 'x') << c.name;
        }
        for (int i = std::max(c.size, 0); i < static_cast<int>(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], 'x') << c.name << " wrote past the buffer at " << i;
    }
}

TEST(TextConversion, StrnCaseDifferComparesExactlyNBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int n;
        int expected;
    };
    // The result only says equal (0) or different (1), not which sorts first. E0 and C0 differ by
    // just 0x20, as do "[" and "{", so a fold that flipped that bit for non-letters would be
    // caught.
    static const Case cases[] = {
        { "abc", "ABD", 2, 0 },
        { "abc", "ABD", 3, 1 },
        { "a\0x", "A\0y", 3, 1 }, // differs after a 0 byte inside n: still different
        { "a\0x", "A\0y", 2, 0 },
        { "abc", "xyz", 0, 0 },
        { "\xE0", "\xC0", 1, 1 }, // only ASCII letters fold
        { "[", "{", 1, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(strnCaseDiffer(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " over " << c.n;
}

// Byte strings carried inside QStrings keep one character per byte (Qt 6 would read UTF-8).
TEST(TextConversion, ByteStringsInQStringsKeepOneCharacterPerByte)
{
    const QString eucBytes = stringToEucBytes(QStringLiteral("あA"));
    // Stops the test before the indexing below if the string is shorter than expected. あ is A4 A2
    // in EUC-JP, and "A" adds one byte.
    ASSERT_EQ(eucBytes.size(), 3);
    EXPECT_EQ(eucBytes[0].unicode(), 0xA4);
    EXPECT_EQ(eucBytes[1].unicode(), 0xA2);
    EXPECT_EQ(eucBytes[2].unicode(), u'A');

    // The three UTF-8 bytes of あ come back as three characters, not as the one character that went
    // in.
    const QString local = localRoundTrip(QStringLiteral("あ"));
    ASSERT_EQ(local.size(), 3);
    EXPECT_EQ(local[0].unicode(), 0xE3);
    EXPECT_EQ(local[1].unicode(), 0x81);
    EXPECT_EQ(local[2].unicode(), 0x82);
}

} // namespace
