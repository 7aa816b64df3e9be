// Copying a file whole: the busy texts and messages, and that a failed copy leaves no target.
#include "reader/engine/records/FileCopy.h"

#include "tests/reader/engine/records/RecordFilesFixture.h"
#include "tests/support/files/FileSizeLimit.h"

#include <string>

namespace {

using FileCopyTest = RecordFilesTest;

TEST_F(FileCopyTest, CopiesEveryByteWithTheBusyText)
{
    QByteArray bytes;
    for (int n = 0; n < 512 * 3 + 17; ++n)
        bytes += static_cast<char>(n * 31);
    writeAll(path("a.bin"), bytes);
    CopyOptions options;
    options.quiet = true;
    ASSERT_TRUE(
        copyFile(path("b.bin").toLocal8Bit().constData(), path("a.bin").toLocal8Bit().constData(), options));
    EXPECT_EQ(readAll(path("b.bin")), bytes);
    EXPECT_EQ(frontEndFake.calls, (std::vector<std::string> { "status:コピーしています...", "status:" }));
    EXPECT_TRUE(frontEndFake.warnings.empty());

    options.moving = true;
    options.quiet = false;
    ASSERT_TRUE(
        copyFile(path("c.bin").toLocal8Bit().constData(), path("a.bin").toLocal8Bit().constData(), options));
    EXPECT_EQ(frontEndFake.calls.at(2), "status:移動しています...");
    ASSERT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_TRUE(frontEndFake.warnings[0].text.contains(QString::fromUtf8("＜ご注意＞")));
}

TEST_F(FileCopyTest, UnopenedFilesWarnOnlyWhenAsked)
{
    CopyOptions options;
    options.quiet = true;
    EXPECT_FALSE(copyFile(
        path("b.bin").toLocal8Bit().constData(), path("missing").toLocal8Bit().constData(), options));
    ASSERT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_EQ(frontEndFake.warnings[0].text, QString::fromUtf8("空き容量が不足しています。"));
    options.warnWhenUnopened = false;
    EXPECT_FALSE(copyFile(
        path("b.bin").toLocal8Bit().constData(), path("missing").toLocal8Bit().constData(), options));
    EXPECT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_EQ(files(), QStringList {});
}

// A source that fails on reading (the process's own memory at offset 0 reads as an I/O error)
// is no whole copy, although the read comes back with nothing as at the end of a file.
TEST_F(FileCopyTest, ReadErrorIsAFailureAndRemovesTheTarget)
{
    CopyOptions options;
    options.quiet = true;
    EXPECT_FALSE(copyFile(path("copy.bin").toLocal8Bit().constData(), "/proc/self/mem", options));
    ASSERT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_EQ(frontEndFake.warnings[0].text, QString::fromUtf8("空き容量が不足しています。"));
    EXPECT_EQ(files(), QStringList {});
}

// A copy cut short (here by a file-size limit, as by a full card) never shows under the target's
// name: no part of it is left anywhere, and a file already under that name is as it was.
TEST_F(FileCopyTest, CopyCutShortLeavesNothingAndKeepsTheOldTarget)
{
    struct Case {
        const char* name;
        bool targetExists;
        rlim_t limit;
    };
    const Case cases[] = {
        { "new target, limit inside the first block", false, 100 },
        { "new target, limit after some blocks", false, 300 * 1024 },
        { "old target kept", true, 300 * 1024 },
    };
    const QByteArray bytes(600 * 1024, 'b');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        writeAll(path("a.bin"), bytes);
        if (c.targetExists)
            writeAll(path("b.bin"), "old");
        frontEndFake.warnings.clear();
        CopyOptions options;
        options.quiet = true;
        bool copied = true;
        {
            const testfiles::FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.isSet());
            copied = copyFile(
                path("b.bin").toLocal8Bit().constData(), path("a.bin").toLocal8Bit().constData(), options);
        }
        EXPECT_FALSE(copied);
        ASSERT_EQ(frontEndFake.warnings.size(), 1u);
        EXPECT_EQ(frontEndFake.warnings[0].text, QString::fromUtf8("空き容量が不足しています。"));
        EXPECT_EQ(files(), c.targetExists ? (QStringList { "a.bin", "b.bin" }) : QStringList { "a.bin" });
        if (c.targetExists) {
            EXPECT_EQ(readAll(path("b.bin")), QByteArray("old"));
        }
        EXPECT_EQ(readAll(path("a.bin")), bytes);
    }
}

TEST_F(FileCopyTest, BackupNamesCountUpToNineHundredNinetyNine)
{
    std::string name;
    const std::string prefix = (dir.path() + "/").toStdString();
    ASSERT_TRUE(makeBackupName(prefix, ".udt", name));
    EXPECT_EQ(name.size(), prefix.size() + 6 + 3 + 4);
    EXPECT_EQ(name.substr(prefix.size() + 6), "000.udt");
}

} // namespace
