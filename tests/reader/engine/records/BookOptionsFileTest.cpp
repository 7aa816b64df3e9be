// The per-book option file: its bytes, a round trip through a fresh book, and files it must refuse.
#include "reader/engine/records/BookOptionsFile.h"

#include "tests/reader/engine/records/RecordFilesFixture.h"

#include <string>

namespace {

// Writes a book's option file, checks its exact bytes, reads it back into another book, and
// damages single bytes to see the read refused. The writer and reader take just the book's path.
// The book itself comes from the FakeStructuredBook in force, so a test that constructs a second
// one after the write reads into that one. Tags and lengths are big-endian, and a section's length
// counts the bytes behind it, up to and including its closing 0. The last tests cover how the file
// name is formed and where the forbidden-character lists come from.
class BookOptionsTest : public RecordFilesTest {
protected:
    QString optionsFile() const { return path("story.cop"); }

    // A book with display values, a font name and three entries: one changed by its override
    // byte, one by its text, one unchanged although its override byte has bit 7 set.
    void fillBook()
    {
        book.displayLayer = BookDisplayLayer { 1, 2, 3, 4, 5, 6, 0x11, 7, "明朝" };
        EntryRecord& first = book.addEntry("ENT001");
        first.overrideByte = 3;
        EntryRecord& second = book.addEntry("ENT002");
        second.currentText = "after";
        second.initialText = "before";
        EntryRecord& third = book.addEntry("ENT003");
        third.overrideByte = 0x85;
        third.currentText = "same";
        third.initialText = "same";
    }
};

TEST_F(BookOptionsTest, MinimalFileBytes)
{
    // The lengths nest: the file length 0x20 (32) is the display section (2 + 4 + 14), the empty
    // entries section (2 + 4 + 5) and the closing 0. A new field must raise its own section's
    // length and this one.
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    EXPECT_EQ(readAll(optionsFile()).toHex(),
        hex("544c554d454e56322e3030" // "TLUMENV2.00"
            "9901 00000020"
            "9902 0000000e 000000000000 00000000 00 0000 00"
            "9903 00000005 00000000 00"
            "00")
            .toHex());
    // The listing includes hidden files, so a temporary file left beside the target would fail
    // here too.
    EXPECT_EQ(files(), QStringList { "story.cop" });
}

TEST_F(BookOptionsTest, ChangedEntriesAreWrittenAndReadBackAsTwoCopies)
{
    fillBook();
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    const QByteArray bytes = readAll(optionsFile());
    // The changed-entries section holds ENT001 (override 3, no text) and ENT002 ("after").
    EXPECT_TRUE(bytes.contains(hex("9904 0000000a 454e54303031 03 0000 00")));
    EXPECT_TRUE(bytes.contains(hex("9904 0000000f 454e54303032 00 0005 6166746572 00")));
    EXPECT_FALSE(bytes.contains("ENT003"));

    // From here on the reads go into this book. It has the same identifiers but no changes, so
    // what the assertions find must come from the file.
    FakeStructuredBook fresh;
    fresh.addEntry("ENT001");
    fresh.addEntry("ENT002");
    fresh.addEntry("ENT003");
    ASSERT_EQ(readBookOptions(bookPath().c_str()), 1);
    const BookDisplayLayer& layer = fresh.displayLayer;
    EXPECT_EQ((std::vector<int> { layer.portraitHolding, layer.verticalWriting, layer.margin,
                  layer.lineSpacing, layer.charSpacing, layer.bold, layer.fontSize, layer.fontFlag }),
        (std::vector<int> { 1, 2, 3, 4, 5, 6, 0x11, 7 }));
    EXPECT_EQ(layer.fontName, "明朝");
    EXPECT_EQ(fresh.entries[0].overrideByte, 3);
    // ENT001 was stored with a text length of 0. That comes back as no text at all, not as an
    // empty string.
    EXPECT_FALSE(fresh.entries[0].currentText.has_value());
    ASSERT_TRUE(fresh.entries[1].currentText && fresh.entries[1].initialText);
    EXPECT_EQ(*fresh.entries[1].currentText, "after");
    EXPECT_EQ(*fresh.entries[1].initialText, "after");
    // Each text is its own copy.
    EXPECT_NE(fresh.entries[1].currentText->data(), fresh.entries[1].initialText->data());
}

TEST_F(BookOptionsTest, MagicVersionsAndBrokenSections)
{
    fillBook();
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    const QByteArray good = readAll(optionsFile());
    struct Case {
        const char* name;
        int at;
        QByteArray bytes;
        int result;
    };
    const Case cases[] = {
        { "minor version", 9, "99", 1 },
        { "major version", 8, "3", 0 },
        { "ninth character", 8, "X", 0 },
        { "file tag", 11, hex("9900"), 0 },
        { "negative file length", 13, hex("80000000"), 0 },
        { "file length past the end", 13, hex("00010000"), 0 },
        { "display tag", 17, hex("9903"), 0 },
        { "negative display length", 19, hex("ffffffff"), 0 },
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        // Replacing as many bytes as are put in keeps the later offsets valid: 11 is the file tag
        // behind the 11-byte magic, 13 its length, 17 the display tag and 19 the display length.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        writeAll(optionsFile(), bytes);
        EXPECT_EQ(readBookOptions(bookPath().c_str()), c.result) << c.name;
    }
}

// A count of 2 over one subsection: the first entry is applied, then the read fails.
TEST_F(BookOptionsTest, MissingSubsectionFailsAfterApplyingTheFirst)
{
    book.addEntry("ENT001").overrideByte = 9;
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    QByteArray bytes = readAll(optionsFile());
    // Skips the two tag bytes and the four length bytes to reach the count of entries.
    const int count = bytes.indexOf(hex("9903")) + 6;
    bytes.replace(count, 4, hex("00000002"));
    writeAll(optionsFile(), bytes);
    // Clears the value in memory, so that the 9 found after the failed read can only have come
    // from the file.
    book.entries[0].overrideByte = 0;
    EXPECT_EQ(readBookOptions(bookPath().c_str()), 0);
    EXPECT_EQ(book.entries[0].overrideByte, 9);
}

TEST_F(BookOptionsTest, UnknownEntryFailsTheRead)
{
    book.addEntry("ENT001").overrideByte = 9;
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    // The file names ENT001, which this book lacks. An identifier that cannot be resolved fails
    // the whole read and is not skipped.
    FakeStructuredBook other;
    other.addEntry("ENT999");
    EXPECT_EQ(readBookOptions(bookPath().c_str()), 0);
}

TEST_F(BookOptionsTest, EveryPrefixFailsCleanly)
{
    fillBook();
    ASSERT_EQ(writeBookOptions(bookPath().c_str()), 1);
    const QByteArray good = readAll(optionsFile());
    // Shows that the whole file is accepted, so the failures below come from the cut alone. The
    // longest prefix lacks just the closing 0 and must still fail.
    ASSERT_EQ(readBookOptions(bookPath().c_str()), 1);
    for (int length = 0; length < good.size(); ++length) {
        writeAll(optionsFile(), good.left(length));
        EXPECT_EQ(readBookOptions(bookPath().c_str()), 0) << length;
    }
}

TEST_F(BookOptionsTest, FileNamesComeFromTheBookNameOnly)
{
    struct Case {
        const char* book;
        bool formed;
        const char* options;
    };
    // The last dot of the file name counts, not one in a folder: "v1.2/story" has no extension. A
    // leading dot does count, so ".hidden" becomes ".cop".
    const Case cases[] = {
        { "/books/story.bvf", true, "/books/story.cop" },
        { "/books/v1.2/story.x.bvf", true, "/books/v1.2/story.x.cop" },
        { "/books/v1.2/story", false, "" },
        { "story", false, "" },
        { "/books/.hidden", true, "/books/.cop" },
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(optionsFilePath(c.book, out), c.formed) << c.book;
        if (c.formed) {
            EXPECT_EQ(out, c.options);
        }
    }
    // Nothing is written or removed for a book without an extension.
    EXPECT_EQ(writeBookOptions((dir.path() + "/v1.2/story").toStdString().c_str()), 0);
    EXPECT_EQ(files(), QStringList {});
}

TEST_F(BookOptionsTest, ForbiddenCharactersComeFromTheDocumentOrTheBook)
{
    EXPECT_FALSE(isTopProhibited(0x3001));
    // The lists end with a 0 element, so each list set here must carry one.
    book.defaultTop = { 0x3001, 0x3002, 0 };
    book.defaultEnd = { 0x300C, 0 };
    EXPECT_TRUE(isTopProhibited(0x3002));
    EXPECT_TRUE(isEndProhibited(0x300C));
    EXPECT_FALSE(isEndProhibited(0x3001));
    // A list in the document replaces the book's default and is not added to it: 0x3002 was
    // prohibited two steps earlier and is allowed now.
    book.documentTop = { 0xFF01, 0 };
    EXPECT_FALSE(isTopProhibited(0x3002));
    EXPECT_TRUE(isTopProhibited(0xFF01));
    // The closing 0 is not a member of the list, so looking up character 0 must not match it.
    EXPECT_FALSE(isTopProhibited(0));
}

} // namespace
