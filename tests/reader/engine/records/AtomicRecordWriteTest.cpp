// A write of the option or user-data file cut short at every length (a file-size limit in a child
// process, as a full disk would) reports failure and leaves the old file byte for byte, with no
// temporary file beside it.
#include "reader/engine/records/BookOptionsFile.h"
#include "reader/engine/records/UserDataFile.h"

#include "tests/reader/engine/records/RecordFilesFixture.h"
#include "tests/support/files/FileSizeLimit.h"

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kChildWriteFailed = 3;
constexpr int kChildWriteSucceeded = 4;
constexpr int kChildNoLimit = 5;

// Runs `write` in a child process whose files may grow to `limitBytes`; the child's report.
int writeInChild(rlim_t limitBytes, const std::function<int()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const testfiles::FileSizeLimit limit(limitBytes);
        if (!limit.isSet())
            ::_exit(kChildNoLimit);
        ::_exit(write() == 1 ? kChildWriteSucceeded : kChildWriteFailed);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class AtomicRecordWriteTest : public RecordFilesTest {
protected:
    void fillBook(const char* font, const char* title)
    {
        book.displayLayer.fontName = font;
        book.entries.clear();
        book.addEntry("ENT001").overrideByte = 2;
        book.addEntry("ENT002").objectStates = { { 2, 0, 1, "lever" } };
        book.volumeStates = { { 2, 0, 1, "door" } };
        book.bookmarkTable = BookmarkTable {};
        book.bookmarkTable.count = 3;
        book.bookmarkTable.records[2].position = JumpSlot { 1, 4, 0 };
        book.bookmarkTable.records[2].title = QString::fromUtf8(title);
    }

    // Every cut of the new file fails and keeps the old one; the whole length succeeds.
    void expectEveryCutKeepsTheOldFile(const QString& file, const std::function<int()>& write)
    {
        fillBook("old", "古い栞");
        ASSERT_EQ(write(), 1);
        const QByteArray old = readAll(file);
        const QStringList before = files();
        fillBook("a longer font name", "新しい栞の題名");
        // The new file's length, found without touching the old one.
        int newLength = 0;
        {
            const QString scratch = dir.path() + "/measure";
            ASSERT_TRUE(QDir().mkpath(scratch));
            const std::string measured = (scratch + "/story.bvf").toStdString();
            ASSERT_EQ(writeUserData(measured.c_str()), 1);
            ASSERT_EQ(writeBookOptions(measured.c_str()), 1);
            newLength = static_cast<int>(readAll(scratch + file.mid(file.lastIndexOf('/'))).size());
            ASSERT_TRUE(QDir(scratch).removeRecursively());
        }
        ASSERT_GT(newLength, static_cast<int>(old.size()));
        for (int limit = 0; limit < newLength; ++limit) {
            ASSERT_EQ(writeInChild(static_cast<rlim_t>(limit), write), kChildWriteFailed) << limit;
            ASSERT_EQ(readAll(file), old) << limit;
            ASSERT_EQ(files(), before) << limit;
        }
        ASSERT_EQ(writeInChild(static_cast<rlim_t>(newLength), write), kChildWriteSucceeded);
        EXPECT_EQ(readAll(file).size(), newLength);
        EXPECT_EQ(files(), before);
    }
};

TEST_F(AtomicRecordWriteTest, UserDataCutAtEveryLengthKeepsTheOldFile)
{
    const std::string book = bookPath();
    expectEveryCutKeepsTheOldFile(path("story.udt"), [book] { return writeUserData(book.c_str()); });
}

TEST_F(AtomicRecordWriteTest, OptionsCutAtEveryLengthKeepTheOldFile)
{
    const std::string book = bookPath();
    expectEveryCutKeepsTheOldFile(path("story.cop"), [book] { return writeBookOptions(book.c_str()); });
}

} // namespace
