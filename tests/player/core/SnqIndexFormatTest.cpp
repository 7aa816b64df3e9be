// The lines of an effect-picture index as a reader takes them, and as a writer composes them so
// that they read back the same.
#include "player/core/SnqIndexFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(SnqIndexFormatTest, EntryLinesAreScannedOrSkipped)
{
    const struct {
        QByteArray line;
        bool isAccepted;
        int start;
        QByteArray path;
    } cases[] = {
        { "#SNQINF:15\tpictures/a b.jpg", true, 15, "pictures/a b.jpg" },
        { "#SNQINF:0\t/abs/p.png", true, 0, "/abs/p.png" },
        { "#SNQINF: -3\tp.png", true, -3, "p.png" },
        { "#SNQINF:+7\tp.png", true, 7, "p.png" },
        { "#SNQINF:5 token", true, 5, "token" }, // no TAB: the token
        { "#SNQINF:5 token and more", true, 5, "token" },
        { "#SNQINF:5\tx\ty.png", true, 5, "y.png" }, // the text after the last TAB
        { "#SNQINF:5xname", true, 5, "name" }, // any one separator
        { "#SNQINF:2147483647\tp", true, 2147483647, "p" },
        { "#SNQINF:-2147483648\tp", true, -2147483647 - 1, "p" },
        { "#SNQINF:2147483648\tp", false, 0, {} }, // beyond int
        { "#SNQINF:99999999999999999999\tp", false, 0, {} },
        { "#SNQINF:\tp.png", false, 0, {} }, // no number
        { "#SNQINF:x\tp.png", false, 0, {} },
        { "#SNQINF:5", false, 0, {} }, // no separator
        { "#SNQINF:5\t", false, 0, {} }, // no token
        { "#SNQINF:5\t   ", false, 0, {} },
        { "#SNQINF:5 a\t", false, 0, {} }, // a token, but nothing after the last TAB
        { "#SNQINF:5\t" + QByteArray(500, 'p'), true, 5, QByteArray(500, 'p') },
        { "#SNQINF:5\t" + QByteArray(501, 'p'), false, 0, {} },
        { "#SNQTVXVGA", false, 0, {} },
        { "SNQINF:5\tp.png", false, 0, {} },
        { " #SNQINF:5\tp.png", false, 0, {} },
        { "#snqinf:5\tp.png", false, 0, {} },
        { {}, false, 0, {} },
    };
    for (const auto& c : cases) {
        SnqIndexLine entry;
        ASSERT_EQ(parseSnqIndexLine(c.line, entry), c.isAccepted) << c.line.toStdString();
        if (c.isAccepted) {
            EXPECT_EQ(entry.start, c.start) << c.line.toStdString();
            EXPECT_EQ(entry.path, c.path) << c.line.toStdString();
        }
    }
}

TEST(SnqIndexFormatTest, LineEndsAndLongLines)
{
    const QByteArray longLine = "#SNQINF:1\t" + QByteArray(kSnqMaxLineBytes, 'x');
    const QByteArray data = "#SNQINF:1\tfirst\n" // the first line is never taken for the magic
                            "#SNQINF:2\tcrlf.png\r\n"
        + longLine
        + "\n"
          "#SNQINF:3\tafter-long\n"
          "\n"
          "#SNQINF:4\tno-line-feed";
    const QVector<SnqIndexLine> expected
        = { { 1, "first" }, { 2, "crlf.png" }, { 3, "after-long" }, { 4, "no-line-feed" } };
    EXPECT_EQ(parseSnqIndex(data), expected);
    // A line of exactly the limit is still read.
    const QByteArray atLimit = "#SNQINF:1\t" + QByteArray(kSnqMaxLineBytes - 10, 'y');
    ASSERT_EQ(atLimit.size(), kSnqMaxLineBytes);
    EXPECT_EQ(parseSnqIndex(atLimit).size(), 0); // the path is longer than a path may be
    const QByteArray shortPathAtLimit = "#SNQINF:" + QByteArray(kSnqMaxLineBytes - 8 - 2, '0') + "\tz";
    ASSERT_EQ(shortPathAtLimit.size(), kSnqMaxLineBytes);
    EXPECT_EQ(parseSnqIndex(shortPathAtLimit), (QVector<SnqIndexLine> { { 0, "z" } }));
    EXPECT_TRUE(parseSnqIndex(shortPathAtLimit + '0').isEmpty());
}

TEST(SnqIndexFormatTest, WrittenLinesReadBack)
{
    const struct {
        QByteArray path;
        bool isWritable;
    } cases[] = {
        { "a.jpg", true },
        { "../b.jpg", true },
        { " leading blank.png", true },
        { "\xb3\xa8.png", true }, // EUC-JP bytes
        { "cr\rinside.png", true },
        { QByteArray(kSnqMaxPathBytes, 'p'), true },
        { QByteArray(kSnqMaxPathBytes + 1, 'p'), false },
        { {}, false },
        { "   ", false },
        { "tab\there", false },
        { "line\nfeed", false },
        { "ends-with-cr\r", false },
        { QByteArray("nul\0byte", 8), false },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(isWritableSnqPath(c.path), c.isWritable) << c.path.toStdString();
        if (!c.isWritable)
            continue;
        const QByteArray text = snqIndexHeader() + formatSnqIndexLine(-42, c.path);
        EXPECT_EQ(parseSnqIndex(text), (QVector<SnqIndexLine> { { -42, c.path } })) << c.path.toStdString();
    }
    EXPECT_EQ(formatSnqIndexLine(30, "x.png"), QByteArray("#SNQINF:30\tx.png\n"));
    EXPECT_EQ(snqIndexHeader(), QByteArray("#SNQTVXVGA\n"));
}

} // namespace
