/*
 * Checks how a book-information record is split into texts and flags, and how those texts are
 * copied into fixed buffers. The parsing test builds payloads from length-prefixed strings, varies
 * the version that decides which fields are present, and expects a status and the number of bytes
 * used. Payloads that end too early must give a read error, and contradictory ones a different
 * status. The copying test fills the parsed structure by hand, so it does not depend on the
 * parser.
 */
#include "reader/structured/container/BookInfoRecord.h"
#include "reader/structured/container/BvfStatus.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// Puts a two-byte length, high byte first, in front of the text: "t1" becomes 00 02 74 31. Lengths
// up to 65535 can be written this way.
QByteArray counted(const QByteArray& text)
{
    QByteArray out;
    out.append(char(text.size() >> 8));
    out.append(char(text.size() & 0xFF));
    return out + text;
}

// One payload with its version and the expected result. The id "ab:cd" is split after its colon,
// which stays with the key: "ab:" and "cd".
struct InfoCase {
    const char* what;
    int version;
    QByteArray record;
    int status;
    const char* idKey;
    const char* idValue;
    const char* text4;
    const char* formatName;
    int extraFlag;
};

// From version 200 on the format name is stored after the four leading strings; for 100 and 110 it
// is derived from the version. Then comes a flag byte. In version 100 that byte is itself the
// extra flag. In the later versions a 1 announces a fourth text followed by one more byte, and
// that last byte becomes the extra flag, which is how the second row arrives at 2.
TEST(BookInfoRecord, ParseTable)
{
    const QByteArray head = counted("ab:cd") + counted("t1") + counted("t2") + counted("t3");
    const QByteArray flow = counted("bvf_flow:1.00");
    // In the row whose string runs past the payload, the length 00ff claims 255 bytes while three
    // follow. In the last row the fourth text is complete and the byte after it is absent.
    const InfoCase cases[] = {
        { "plain", 200, head + flow + QByteArray(1, '\0'), kBvfOk, "ab:", "cd", "", "bvf_flow:1.00", 0 },
        { "fourth text", 210, head + flow + QByteArray(1, '\1') + counted("four") + QByteArray(1, '\2'),
            kBvfOk, "ab:", "cd", "four", "bvf_flow:1.00", 2 },
        { "old record keeps its flag", 100, head + QByteArray(1, '\1'), kBvfOk, "ab:", "cd", "",
            "bvf_page:1.00", 1 },
        { "old 1.10 record", 110, head + QByteArray(1, '\1') + counted("x") + QByteArray(1, '\0'), kBvfOk,
            "ab:", "cd", "x", "bvf_page:1.10", 0 },
        { "empty value", 200,
            counted("key:") + counted("") + counted("") + counted("") + flow + QByteArray(1, '\0'), kBvfOk,
            "key:", "", "", "bvf_flow:1.00", 0 },
        { "no colon", 200,
            counted("abcd") + counted("") + counted("") + counted("") + flow + QByteArray(1, '\0'),
            kBvfInconsistent, "", "", "", "", 0 },
        { "unknown old version", 150, head + QByteArray(1, '\0'), kBvfInconsistent, "ab:", "cd", "", "", 0 },
        // Strings and bytes that run past the payload are refused, never read beyond it.
        { "string past the payload", 200, head + QByteArray::fromHex("00ff") + "bvf", kBvfReadError,
            "ab:", "cd", "", "", 0 },
        { "missing flag", 200, head + flow, kBvfReadError, "ab:", "cd", "", "bvf_flow:1.00", 0 },
        { "cut length", 200, QByteArray(1, '\0'), kBvfReadError, "", "", "", "", 0 },
        { "fourth text cut", 200, head + flow + QByteArray(1, '\1') + counted("four"), kBvfReadError,
            "ab:", "cd", "four", "bvf_flow:1.00", 1 },
    };
    for (const InfoCase& c : cases) {
        BvfBookInfo info;
        std::size_t used = 0;
        const int status = parseBookInfo(info, reinterpret_cast<const std::uint8_t*>(c.record.constData()),
            static_cast<std::size_t>(c.record.size()), c.version, &used);
        EXPECT_EQ(status, c.status) << c.what;
        // After a failure just the status is compared; the texts given in those rows are not
        // checked.
        if (status != kBvfOk)
            continue;
        // The parser must report the whole payload as used, so a field left unread shows up here.
        EXPECT_EQ(used, static_cast<std::size_t>(c.record.size())) << c.what;
        EXPECT_EQ(info.idKey, c.idKey) << c.what;
        EXPECT_EQ(info.idValue, c.idValue) << c.what;
        EXPECT_EQ(info.text4, c.text4) << c.what;
        EXPECT_EQ(info.formatName, c.formatName) << c.what;
        EXPECT_EQ(info.extraFlag, c.extraFlag) << c.what;
    }
}

// A text buffer of 256 bytes takes 255 characters and the closing zero: 300 characters are cut to
// 255, and exactly 255 are kept whole.
TEST(BookInfoRecord, CopiesAreCutAndTerminated)
{
    BvfBookInfo info;
    // The version also governs copying: below 110 the fourth text is given out as empty even
    // though the structure holds one.
    info.version = 100;
    info.text1 = std::string(300, 'a');
    info.text2 = std::string(255, 'b');
    info.text4 = "hidden below 1.10";
    char idKey[128], idValue[64], text1[256], text2[256], text3[256], text4[256];
    copyBookInfoTexts(info, idKey, idValue, text1, text2, text3, text4);
    EXPECT_EQ(std::string(text1), std::string(255, 'a'));
    EXPECT_EQ(std::string(text2), std::string(255, 'b'));
    EXPECT_STREQ(text4, "");
    EXPECT_STREQ(idKey, "");
}

} // namespace
