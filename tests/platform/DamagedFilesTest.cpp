// The copy kept of a damaged saved file: its name never takes an earlier copy's, it holds the
// damaged bytes after a save replaced the file, a file is reported once a run, and a file that
// must stay as it is is never replaced.
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

TEST(DamagedFiles, CopyTakesTheFirstFreeNameAndKeepsTheDamagedBytes)
{
    struct Case {
        const char* name;
        QStringList earlier; // copies already there, kept as they are
        const char* copy;
    };
    const Case cases[] = {
        { "no earlier copy", {}, "f.broken" },
        { "one earlier copy", { "f.broken" }, "f.broken-2" },
        { "a gap is filled", { "f.broken", "f.broken-3" }, "f.broken-2" },
        { "two earlier copies", { "f.broken", "f.broken-2" }, "f.broken-3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        ASSERT_TRUE(write(path, "damaged"));
        for (const QString& name : c.earlier)
            ASSERT_TRUE(write(dir.filePath(name), name.toUtf8()));
        const QString copy = platform::keepDamagedCopy(path);
        EXPECT_EQ(copy, dir.filePath(QString::fromLatin1(c.copy)));
        for (const QString& name : c.earlier)
            EXPECT_EQ(read(dir.filePath(name)), name.toUtf8());
        // A save replaces the file; the copy keeps what was damaged.
        ASSERT_TRUE(platform::replaceFileContents(path, "whole"));
        EXPECT_EQ(read(path), "whole");
        EXPECT_EQ(read(copy), "damaged");
    }
}

TEST(DamagedFiles, NoCopyPastTheLastNameAndNothingLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    ASSERT_TRUE(write(path, "damaged"));
    ASSERT_TRUE(write(dir.filePath("f.broken"), "1"));
    for (int n = 2; n <= platform::kMaxDamagedCopies; ++n)
        ASSERT_TRUE(write(dir.filePath(QStringLiteral("f.broken-%1").arg(n)), "n"));
    EXPECT_TRUE(platform::keepDamagedCopy(path).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), platform::kMaxDamagedCopies + 1);
}

TEST(DamagedFiles, ReportedOnceAndTakenOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list");
    ASSERT_TRUE(write(path, "cut"));
    platform::takeDamagedFileReports();
    const platform::DamagedFile first = platform::reportDamagedFile(path, platform::Damage::Cut, 1);
    EXPECT_EQ(first.copyPath, path + QStringLiteral(".broken"));
    EXPECT_FALSE(first.mustStay());
    const platform::DamagedFile again = platform::reportDamagedFile(path, platform::Damage::JunkAfter, 5);
    EXPECT_EQ(again.damage, platform::Damage::Cut);
    EXPECT_EQ(again.keptItems, 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".broken-2")));
    const QList<platform::DamagedFile> reports = platform::takeDamagedFileReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].path, path);
    EXPECT_TRUE(platform::takeDamagedFileReports().isEmpty());
}

// An unreadable file, or a damaged one without a copy, keeps what it holds: no save replaces it.
TEST(DamagedFiles, FileThatMustStayIsNotReplaced)
{
    QTemporaryDir dir;
    const QString unreadable = dir.filePath("unreadable");
    const QString uncopied = dir.filePath("uncopied");
    ASSERT_TRUE(write(unreadable, "kept"));
    ASSERT_TRUE(write(uncopied, "kept"));
    for (int n = 1; n <= platform::kMaxDamagedCopies; ++n)
        ASSERT_TRUE(write(
            uncopied + (n == 1 ? QStringLiteral(".broken") : QStringLiteral(".broken-%1").arg(n)), "n"));
    EXPECT_TRUE(platform::reportDamagedFile(unreadable, platform::Damage::Unreadable).mustStay());
    EXPECT_TRUE(platform::reportDamagedFile(uncopied, platform::Damage::Cut, 0).mustStay());
    platform::takeDamagedFileReports();
    for (const QString& path : { unreadable, uncopied }) {
        int error = 0;
        EXPECT_FALSE(
            platform::replaceFileContents(platform::encodeFileName(path).constData(), "new", 3, &error));
        EXPECT_EQ(error, EPERM);
        EXPECT_EQ(read(path), "kept");
    }
}

} // namespace
