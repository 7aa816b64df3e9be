// Opening plain-text books and reading their blocks: the Shift_JIS helpers, line-end handling of
// CR LF, CR and bare-LF books, the choice between plain text and a structured book, reopening at
// a saved offset (also one the book no longer reaches), failed reads, a path longer than the
// settings hold, and closing.
#include "NavigationFixture.h"

#include "reader/engine/book/BookOpening.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace navigation_test {
namespace {

TEST(ShiftJisHelpers, LeadByteAtScansFromTheStart)
{
    // "あ" = 82 A0; the A0 byte after it is a trail byte, a lone 0x82 before the 0 is no pair.
    const std::uint8_t text[] = { 'a', 0x82, 0xA0, 0x82, 0x82, 'b', 0x82, 0 };
    struct Case {
        std::size_t index;
        bool lead;
    };
    for (const Case c : { Case { 0, false }, Case { 1, true }, Case { 2, false }, Case { 3, true },
             Case { 4, false }, Case { 5, false }, Case { 6, false }, Case { 7, false }, Case { 40, false } })
        EXPECT_EQ(isLeadByteAt(text, c.index), c.lead) << "index " << c.index;
}

TEST(ShiftJisHelpers, BareLfIsJudgedOnTheLastLf)
{
    struct Case {
        const char* text;
        bool bare;
    };
    for (const Case c : { Case { "", false }, Case { "abc", false }, Case { "\nabc", false },
             Case { "a\nb", true }, Case { "a\r\nb", false }, Case { "a\r\nb\n", true },
             Case { "a\nb\r\n", false }, Case { "a\rb\r", false } }) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.text);
        EXPECT_EQ(endsWithBareLf(p, std::strlen(c.text)), c.bare) << "text " << c.text;
    }
    std::uint8_t text[] = "a\nb\r\nc\n";
    lfToCr(text, sizeof text - 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "a\rb\r\rc\r");
}

TEST_F(NavigationTest, LineEndsOfTheThreeSampleBooks)
{
    struct Case {
        const char* name;
        bool bareLf;
    };
    for (const Case c :
        { Case { "HOSHIZORA.TXT", false }, Case { "KISSATEN.TXT", false }, Case { "KOTOBA.TLK", true } }) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = longbook::readAll(sampleBook(c.name));
        ASSERT_TRUE(engineOpenBook(sampleBook(c.name).c_str()));
        EXPECT_EQ(engine().plainBookOpen, 1);
        EXPECT_EQ(openBook().kind(), BookKind::PlainText);
        EXPECT_EQ(engine().theViewState->bareLfText, c.bareLf ? 1 : 0);
        EXPECT_EQ(engine().theSettings->bookSize, static_cast<int>(bytes.size()));
        EXPECT_EQ(engine().blockStart, 0);
        EXPECT_EQ(engine().blockLength, static_cast<int>(bytes.size()));
        EXPECT_EQ(engine().pageStartPtr, engine().textBlockBuffer);
        std::vector<std::uint8_t> expected = bytes;
        if (c.bareLf)
            std::replace(expected.begin(), expected.end(), std::uint8_t { '\n' }, std::uint8_t { '\r' });
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), engine().textBlockBuffer))
            << "CR LF books keep their LFs";
        EXPECT_EQ(engine().textBlockBuffer[engine().blockLength], 0);
        closeBook();
        EXPECT_EQ(engine().textBlockBuffer, nullptr);
        EXPECT_EQ(engine().pageStartPtr, nullptr);
        EXPECT_EQ(engine().plainBookOpen, 1) << "the flag stays set with no book";
    }
    EXPECT_TRUE(frontEndFake->warnings.empty());
}

// A structured-book reader that accepts every file, to show that the extension decides first.
class AcceptingStructuredReader : public StructuredServices {
public:
    bool isStructuredBookFile(const char*) override { return true; }
    bool openStructuredBook(const char*) override
    {
        ++opens;
        return true;
    }
    int opens = 0;
};

TEST_F(NavigationTest, ExtensionDecidesBeforeTheStructuredReader)
{
    AcceptingStructuredReader reader;
    setStructuredServices(&reader);
    const std::vector<std::uint8_t> text = sjis("本文です。\r\n");
    for (const char* name : { "A.TXT", "b.txt", "c.Tlk", "d.txtx" }) {
        ASSERT_TRUE(engineOpenBook(writeBook(name, text).c_str())) << name;
        EXPECT_EQ(engine().plainBookOpen, 1) << name;
        EXPECT_EQ(openBook().kind(), BookKind::PlainText) << name;
        closeBook();
    }
    EXPECT_EQ(reader.opens, 0);
    ASSERT_TRUE(engineOpenBook(writeBook("e.book", text).c_str()));
    EXPECT_EQ(openBook().kind(), BookKind::Structured);
    EXPECT_EQ(engine().plainBookOpen, 0);
    EXPECT_EQ(reader.opens, 1);
    ASSERT_FALSE(frontEndFake->labelTexts.empty());
    EXPECT_EQ(frontEndFake->labelTexts.back(), std::string(kEucPleaseWait));
    closeBook();
    setStructuredServices(nullptr);
}

// A book that does not open says why; a FIFO or a device is refused by its kind without being
// opened (the open would block the program for ever).
TEST_F(NavigationTest, ABookThatDoesNotOpenSaysWhy)
{
    const std::string root = home->root.path().toStdString();
    const std::string fifo = root + "/PIPE.TXT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = root + "/FOLDER.TXT";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Past what 32-bit offsets reach; sparse, so it takes no room.
    const std::string large = writeBook("LARGE.TXT", sjis("本文"));
    ASSERT_EQ(::truncate(large.c_str(), std::int64_t { 1 } << 31), 0);
    struct Case {
        std::string path;
        const char* message;
    };
    for (const Case& c :
        { Case { writeBook("EMPTY.TXT", {}), kEucBookEmpty }, Case { root + "/MISSING.TXT", kEucBookMissing },
            Case { folder, kEucBookIsFolder }, Case { fifo, kEucBookIsSpecial },
            Case { "/dev/zero", kEucBookIsSpecial }, Case { large, kEucBookTooLarge } }) {
        SCOPED_TRACE(c.path);
        frontEndFake->warnings.clear();
        EXPECT_FALSE(engineOpenBook(c.path.c_str()));
        EXPECT_EQ(engine().bookLoadError, 1);
        EXPECT_FALSE(plainTextFileOpen());
        EXPECT_TRUE(frontEndFake->sawWarning(eucToString(c.message)));
        EXPECT_EQ(frontEndFake->warnings.size(), 1u);
        closeBook();
        EXPECT_EQ(engine().bookLoadError, 0);
    }
}

TEST_F(NavigationTest, NoMemoryForTheBlockWarnsAndFails)
{
    injectBlockBufferAllocationFailure(true);
    EXPECT_FALSE(engineOpenBook(sampleBook("HOSHIZORA.TXT").c_str()));
    EXPECT_EQ(engine().bookLoadError, 1);
    EXPECT_TRUE(frontEndFake->sawWarning(eucToString(kEucCannotAllocateMemory)));
    EXPECT_EQ(engine().theViewState->fontTableBusy, 0);
    closeBook();
}

// Reopening at a saved offset: the block starts two bytes before the page (none below offset 2)
// and a page in a block that does not start the text is aligned to the start of its line (a
// page in the first block is shown where it was saved).
TEST_F(NavigationTest, ReopenRestoresTheSavedPageOnALineStart)
{
    const std::vector<std::uint8_t> bytes = longbook::make(sampleDir(), {});
    const std::string path = writeBook("LONG.TXT", bytes);
    const std::set<std::int64_t> starts = allLineStarts(bytes, false);
    struct Case {
        std::int32_t saved;
        std::int64_t firstBlock; // where readTextBlock is first asked to read
        bool aligned;
    };
    for (const Case c : { Case { 0, 0, true }, Case { 1, 1, true }, Case { 2, 0, false },
             Case { 5000, 4998, true }, Case { 40001, 39999, true } }) {
        SCOPED_TRACE(c.saved);
        addRecentBook(path.c_str());
        engine().theSettings->recentBooks[0].jumpSlots[0].offset = c.saved;
        ASSERT_TRUE(engineOpenBook(path.c_str()));
        const std::int64_t at = pageOffset();
        if (c.aligned) {
            EXPECT_TRUE(starts.count(at)) << "page at " << at;
        } else {
            EXPECT_EQ(at, c.saved);
        }
        EXPECT_GE(at, c.saved) << "the first line start from the saved offset on";
        EXPECT_LE(at - c.saved, 200);
        EXPECT_GE(engine().blockStart, 0);
        EXPECT_LE(engine().blockStart, c.firstBlock);
        if (c.saved >= 2) {
            EXPECT_GE(engine().pageStartPtr - engine().textBlockBuffer, 2)
                << "text before the page is buffered";
        }
        closeBook();
    }
}

// A saved offset the book no longer reaches (it shrank) opens the book at its start instead of
// failing for good; so does an offset of an empty slot.
TEST_F(NavigationTest, StaleSavedOffsetOpensAtTheStart)
{
    const std::string path = writeBook("SHRUNK.TXT", sjis("短くなった本。\r\n"));
    for (std::int32_t saved : { 100000, 17, -1 }) {
        addRecentBook(path.c_str());
        engine().theSettings->recentBooks[0].jumpSlots[0].offset = saved;
        ASSERT_TRUE(engineOpenBook(path.c_str())) << saved;
        EXPECT_EQ(pageOffset(), 0);
        EXPECT_EQ(engine().bookLoadError, 0);
        closeBook();
    }
    EXPECT_TRUE(frontEndFake->warnings.empty());
}

TEST_F(NavigationTest, FailedBlockReadChangesNothing)
{
    ASSERT_TRUE(engineOpenBook(sampleBook("HOSHIZORA.TXT").c_str()));
    const std::vector<std::uint8_t> before(
        engine().textBlockBuffer, engine().textBlockBuffer + textBlockCapacity() + 1);
    const auto start = engine().blockStart;
    const auto length = engine().blockLength;
    for (std::int64_t offset : { std::int64_t { 4012 }, std::int64_t { 1 } << 40, std::int64_t { -1 } })
        EXPECT_EQ(readTextBlock(offset, textBlockBytes()), 255) << offset;
    EXPECT_EQ(readTextBlock(0, 0), 255);
    EXPECT_EQ(engine().blockStart, start);
    EXPECT_EQ(engine().blockLength, length);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), engine().textBlockBuffer));
    // A read near the end takes what is there.
    EXPECT_EQ(readTextBlock(4000, textBlockBytes()), 0);
    EXPECT_EQ(engine().blockLength, 12);
    EXPECT_EQ(engine().textBlockBuffer[12], 0);
    closeBook();
}

TEST_F(NavigationTest, ZeroBytesInTheTextDoNotEndIt)
{
    std::vector<std::uint8_t> bytes = sjis("前半の文。\r\n");
    bytes.push_back(0);
    const std::vector<std::uint8_t> rest = sjis("後半の文。\r\n");
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    ASSERT_TRUE(engineOpenBook(writeBook("NUL.TXT", bytes).c_str()));
    redrawPage(0);
    EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), static_cast<std::int64_t>(bytes.size()));
    closeBook();
}

// The settings keep the open book's path in 256-byte fields, and the open step reads it from
// there: a path of 255 bytes opens and is saved whole; one of 256 bytes is refused with
// "ファイル名が長すぎます" and changes nothing. Cut to 255 bytes, it named the other book, which was
// opened and remembered in its place.
TEST_F(NavigationTest, ABookPathLongerThanTheSettingsHoldIsRefusedNotCut)
{
    const std::string root = home->root.path().toStdString();
    const std::string name = std::string(255 - root.size() - 5, 'b') + ".TXT";
    const std::string fits = writeBook(name, sjis("二百五十五バイトの本。\r\n"));
    const std::string over = writeBook(name + "2", sjis("一バイト長い本。\r\n"));
    ASSERT_EQ(fits.size(), 255u);
    ASSERT_EQ(over.size(), 256u);
    const struct {
        const std::string& path;
        bool opens;
    } cases[] = { { fits, true }, { over, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        frontEndFake->warnings.clear();
        EXPECT_EQ(engineOpenBook(c.path.c_str()), c.opens);
        if (c.opens) {
            EXPECT_TRUE(frontEndFake->warnings.empty());
            closeBook();
        } else {
            ASSERT_EQ(frontEndFake->warnings.size(), 1u);
            EXPECT_EQ(frontEndFake->warnings[0].text, eucToString(kEucFileNameTooLong));
            EXPECT_EQ(engine().bookLoadError, 0);
        }
        ASSERT_TRUE(saveSettings(false, false));
        QFile file(home->settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray image = file.readAll();
        ASSERT_EQ(image.size(), kSettingsFileSize);
        // @28 the current book, @392 the first recent book, @708 the second: 256 bytes each.
        EXPECT_EQ(image.mid(28, 256), QByteArray::fromStdString(fits) + '\0');
        EXPECT_EQ(image.mid(392, 256), QByteArray::fromStdString(fits) + '\0');
        EXPECT_EQ(image.mid(708, 256), QByteArray(256, '\0'));
    }
}

// Closing saves the page as automatic bookmark 1 (the one before moves to bookmark 2); after a
// failed open nothing is saved.
TEST_F(NavigationTest, CloseSavesThePositionUnlessTheOpenFailed)
{
    const std::vector<std::uint8_t> bytes = longbook::make(sampleDir(), {});
    const std::string path = writeBook("LONG.TXT", bytes);
    ASSERT_TRUE(engineOpenBook(path.c_str()));
    redrawPage(0);
    ASSERT_EQ(pageForward(engine().pageMetrics.linesPerPage), 1);
    const std::int64_t at = pageOffset();
    ASSERT_GT(lineTableCount(), 0);
    closeBook();
    // The line table pointed into the freed block: nothing of it may survive the close.
    EXPECT_EQ(lineTableCount(), 0);
    ASSERT_TRUE(QFile::exists(home->settingsFile()));
    EXPECT_EQ(engine().theSettings->recentBooks[0].jumpSlots[0].offset, at);
    EXPECT_EQ(engine().theSettings->recentBooks[0].jumpSlots[1].offset, -1);
    EXPECT_EQ(engine().theSettings->recentBooks[0].bookWords[1], static_cast<int>(bytes.size()));
    ASSERT_TRUE(engineOpenBook(path.c_str()));
    EXPECT_EQ(pageOffset(), at);
    redrawPage(0);
    ASSERT_EQ(pageForward(engine().pageMetrics.linesPerPage), 1);
    const std::int64_t later = pageOffset();
    closeBook();
    EXPECT_EQ(engine().theSettings->recentBooks[0].jumpSlots[0].offset, later);
    EXPECT_EQ(engine().theSettings->recentBooks[0].jumpSlots[1].offset, at);

    QFile::remove(home->settingsFile());
    EXPECT_FALSE(engineOpenBook(writeBook("NONE.TXT", {}).c_str()));
    closeBook();
    EXPECT_FALSE(QFile::exists(home->settingsFile()));
}

} // namespace
} // namespace navigation_test
