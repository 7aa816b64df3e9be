// The per-book user-data and option files of a structured book: what the user set (titled
// bookmarks, object states, display values) is written, applied at the next open and comes back
// the same; a user-data file of another book is set aside with a message.
#include "StructuredBookFixture.h"

#include "reader/engine/book/BookOpening.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "platform/LocalFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace structured_test {
namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PerBookFilesTest : public StructuredBookTest {
protected:
    static MainDocumentPlan documentWithVariables()
    {
        MainDocumentPlan doc = documentOf(3);
        doc.globals = { { "score", 0, 2 }, { "visits", 4, 0 } };
        doc.entries[0].variables = { { "door", 0, 2 }, { "lamp", 7, 0 } };
        doc.entries[2].variables = { { "box", 1, 2 } };
        return doc;
    }

    // What the user set in the open book.
    struct UserChoices {
        std::vector<QString> titles;
        std::vector<int> bookmarkEntries;
        std::vector<std::int32_t> globals;
        std::vector<std::int32_t> entry0;
        std::vector<std::int32_t> entry2;
        std::uint8_t lineSpacing = 0;
        std::uint8_t margin = 0;
        std::uint8_t bold = 0;

        bool operator==(const UserChoices& o) const
        {
            return titles == o.titles && bookmarkEntries == o.bookmarkEntries && globals == o.globals
                && entry0 == o.entry0 && entry2 == o.entry2 && lineSpacing == o.lineSpacing
                && margin == o.margin && bold == o.bold;
        }
    };

    static std::vector<std::int32_t> values(const ObjectStateList* list)
    {
        std::vector<std::int32_t> out;
        if (list)
            for (const ObjectState& state : *list)
                out.push_back(state.currentValue);
        return out;
    }

    UserChoices choicesNow()
    {
        UserChoices c;
        for (int n = 0; n < bookmarkCount(); ++n) {
            c.titles.push_back(bookmarkTitle(n));
            c.bookmarkEntries.push_back(
                records.bookmarks()->records[static_cast<std::size_t>(n)].position.entry);
        }
        c.globals = values(records.pageObjectData(true, 0));
        c.entry0 = values(records.pageObjectData(false, 0));
        c.entry2 = values(records.pageObjectData(false, 2));
        const BookDisplayLayer& layer = *records.bookDisplayLayer();
        c.lineSpacing = layer.lineSpacing;
        c.margin = layer.margin;
        c.bold = layer.bold;
        return c;
    }

    void makeChoices()
    {
        BookmarkTable& marks = *records.bookmarks();
        ASSERT_EQ(marks.count, 2);
        marks.records[2].position = JumpSlot { 2, 0, 0 };
        stampDateTime(marks.records[2].dateStamp);
        marks.count = 3;
        setBookmarkTitle(2, QString::fromUtf8("好きな場面"));
        (*records.pageObjectData(true, 0))[0].currentValue = 1;
        (*records.pageObjectData(false, 0))[0].currentValue = 1;
        (*records.pageObjectData(false, 2))[0].currentValue = 0;
        BookDisplayLayer& layer = *records.bookDisplayLayer();
        layer.lineSpacing = 4;
        layer.margin = 3;
        layer.bold = 2;
    }
};

TEST_F(PerBookFilesTest, UserChoicesComeBackAfterReopening)
{
    const std::string path = writeBook(documentWithVariables());
    ASSERT_TRUE(openBook(path));
    const UserChoices fresh = choicesNow();
    EXPECT_EQ(fresh.globals, (std::vector<std::int32_t> { 0, 4 }));
    EXPECT_EQ(fresh.entry0, (std::vector<std::int32_t> { 0, 7 }));
    makeChoices();
    const UserChoices chosen = choicesNow();
    EXPECT_FALSE(chosen == fresh);
    ASSERT_TRUE(services.writeBookFiles());
    closeBook();
    ASSERT_TRUE(QFileInfo::exists(bookDir + "/book.udt"));
    ASSERT_TRUE(QFileInfo::exists(bookDir + "/book.cop"));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(openBook(path)) << round;
        EXPECT_TRUE(frontEndFake->shownWarnings().empty()) << round;
        const UserChoices reopened = choicesNow();
        EXPECT_EQ(reopened.titles, chosen.titles) << round;
        EXPECT_EQ(reopened.bookmarkEntries, chosen.bookmarkEntries) << round;
        EXPECT_EQ(reopened.globals, chosen.globals) << round;
        EXPECT_EQ(reopened.entry0, chosen.entry0) << round;
        EXPECT_EQ(reopened.entry2, chosen.entry2) << round;
        EXPECT_EQ(reopened.lineSpacing, chosen.lineSpacing) << round;
        EXPECT_EQ(reopened.margin, chosen.margin) << round;
        EXPECT_EQ(reopened.bold, chosen.bold) << round;
        // The book's display values are what the settings hold while it is open.
        EXPECT_EQ(engine().theSettings->lineSpacing, 3) << round;
        EXPECT_EQ(engine().theSettings->bold, 1) << round;
        ASSERT_TRUE(services.writeBookFiles());
        closeBook();
    }
}

TEST_F(PerBookFilesTest, UserDataOfAnotherBookIsSetAside)
{
    const std::string first = writeBook(documentWithVariables(), {}, "first.TLF", "一冊目");
    const std::string second = writeBook(documentWithVariables(), {}, "second.TLF", "二冊目");
    ASSERT_TRUE(openBook(first));
    makeChoices();
    ASSERT_TRUE(services.writeBookFiles());
    closeBook();
    ASSERT_TRUE(QFile::copy(bookDir + "/first.udt", bookDir + "/second.udt"));

    frontEndFake->clear();
    ASSERT_TRUE(openBook(second));
    const std::vector<QString> shown = frontEndFake->shownWarnings();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("ユーザーデータを読み込めません。")))
        << shown[0].toStdString();
    // A copy of the file is kept aside; the book's next save replaces the file itself.
    const QStringList userData = QDir(bookDir).entryList({ "*.udt" }, QDir::Files);
    ASSERT_EQ(userData.size(), 3);
    for (const QString& name : userData)
        EXPECT_EQ(fileBytes(bookDir + "/" + name), fileBytes(bookDir + "/first.udt")) << name.toStdString();
    // Nothing of the other book was taken.
    EXPECT_EQ(bookmarkCount(), 2);
    EXPECT_EQ(values(records.pageObjectData(false, 0)), (std::vector<std::int32_t> { 0, 7 }));
}

// A book path longer than any fixed name buffer keeps its per-book files beside the book (the
// settings' recent-book list cannot hold it, so it is opened directly).
TEST_F(PerBookFilesTest, LongBookPathKeepsItsFilesBesideTheBook)
{
    QString folder = bookDir;
    for (int i = 0; i < 6; ++i)
        folder += "/" + QString(50, QChar('a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString relative = folder.mid(bookDir.size() + 1) + "/long.TLF";
    const std::string path = writeBook(documentOf(2), {}, relative);
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(openStructuredBook(path.c_str()));
    ASSERT_TRUE(services.writeBookFiles());
    EXPECT_TRUE(QFileInfo::exists(folder + "/long.udt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/long.cop"));
}

// A book named in Shift_JIS (テスト.TLF, as a card written on the handheld holds) shows its title
// and author in the book list, and its user-data file marks it as read: its name is taken as bytes.
TEST(StructuredBookListInfoTest, BookNamedInShiftJisGivesItsInformationAndUserData)
{
    QTemporaryDir dir;
    const QString sample = qEnvironmentVariable("LUMEN_SOURCE_DIR") + "/samples/Book_Files/KAZEMACHI.TLF";
    const QString plain = dir.filePath("plain.TLF");
    ASSERT_TRUE(QFile::copy(sample, plain));
    QString plainTitle;
    QString plainAuthor;
    bool hasUserData = true;
    ASSERT_TRUE(readStructuredBookListInfo(plain, plainTitle, plainAuthor, hasUserData));
    EXPECT_FALSE(plainTitle.isEmpty());
    EXPECT_FALSE(hasUserData);

    const QByteArray stem = QFile::encodeName(dir.path()) + "/\x83\x65\x83\x58\x83\x67";
    ASSERT_EQ(std::rename(QFile::encodeName(plain).constData(), (stem + ".TLF").constData()), 0);
    ASSERT_EQ(std::fclose(std::fopen((stem + ".udt").constData(), "w")), 0);
    QString title;
    QString author;
    ASSERT_TRUE(
        readStructuredBookListInfo(platform::decodeFileName(stem + ".TLF"), title, author, hasUserData));
    EXPECT_EQ(title, plainTitle);
    EXPECT_EQ(author, plainAuthor);
    EXPECT_TRUE(hasUserData);
}

} // namespace
} // namespace structured_test
