// What a failed write of a library file leaves: the old file byte for byte, no temporary, and
// message 16 with the path. Failures are real ones of the system: a file-size limit that stops
// the write part-way (as a full disk does), set in a forked child, and a folder that is a file.
#include "platform/LocalFiles.h"
#include "player/library/PlaylistFiles.h"
#include "player/library/TuneAttributes.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/TuneAttrStore.h"

#include "tests/support/files/FileSizeLimit.h"
#include "tests/support/player/CoreTestSupport.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `write` in a forked child whose files may grow to `bytes` only (as on a full disk, a write
// past that fails, here with EFBIG), so the limit never touches this process. The child's exit
// status: 0 when the write failed and message 16 was raised once with `path`, 1 when it reported
// success, 2 when the message was missing or wrong.
int exitStatusOfLimitedWrite(
    rlim_t bytes, const QString& path, const std::function<bool(const QString&)>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        testfiles::FileSizeLimit limit(bytes);
        DlgError::clearShownLog();
        if (write(path))
            ::_exit(1);
        const auto& shown = DlgError::shownLog();
        const bool isReported
            = shown.size() == 1 && shown[0].number == DlgError::UnableToSave && shown[0].argument == path;
        ::_exit(isReported ? 0 : 2);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Writer {
    const char* name;
    // Writes a large new content to `path`; the writer's result.
    std::function<bool(const QString& path)> write;
};

QStringList manyPaths()
{
    QStringList paths;
    for (int i = 0; i < 2000; ++i)
        paths << QStringLiteral("/home/u/Documents/Music_Files/アルバム%1/曲%1.mp3").arg(i);
    return paths;
}

class FileWritesTest : public ::testing::Test {
protected:
    void SetUp() override { DlgError::clearShownLog(); }
    void TearDown() override { setPlaylistModified(false); }

    std::vector<Writer> writers()
    {
        return {
            { "playlist",
                [](const QString& path) {
                    setPlaylistModified(true);
                    return writePlaylistFile(path, manyPaths());
                } },
            { "attribute file",
                [this](const QString& path) {
                    TuneAttrStore& store = scope.global->attrStore();
                    store.setNeedsLoad(false);
                    for (const QString& tune : manyPaths())
                        store.set(tune, MusicInfo());
                    return writeAttributeFile(path, store);
                } },
        };
    }

    QStringList entriesOf(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempHome home;
    GlobalScope scope;
};

TEST_F(FileWritesTest, WriteCutShortKeepsTheOldFileAndIsReported)
{
    const QString folder = home.path() + QStringLiteral("/data");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/target");
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        DlgError::clearShownLog();
        const QByteArray old("#EXTM3U\n/the/old/content.mp3\n");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(old), old.size());
        }
        EXPECT_EQ(exitStatusOfLimitedWrite(4096, path, writer.write), 0);
        EXPECT_EQ(readFileBytes(path), old);
        EXPECT_EQ(entriesOf(folder), QStringList { QStringLiteral("target") }); // no temporary left
        EXPECT_TRUE(DlgError::shownLog().isEmpty());

        // Without the limit the same write goes through whole.
        EXPECT_TRUE(writer.write(path));
        EXPECT_GT(readFileBytes(path).size(), 4096);
    }
}

TEST_F(FileWritesTest, FolderThatIsAFileIsReported)
{
    const QString notAFolder = home.path() + QStringLiteral("/plain");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = notAFolder + QStringLiteral("/target");
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        DlgError::clearShownLog();
        EXPECT_FALSE(writer.write(path));
        ASSERT_EQ(DlgError::shownLog().size(), 1);
        EXPECT_EQ(DlgError::shownLog()[0].number, DlgError::UnableToSave);
        EXPECT_EQ(readFileBytes(notAFolder), QByteArray());
    }
}

TEST_F(FileWritesTest, LinkedFileIsReplacedThroughItsLink)
{
    const QString real = home.path() + QStringLiteral("/real.m3u");
    const QString link = home.path() + QStringLiteral("/link.m3u");
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ASSERT_TRUE(QFile::link(real, link));
    QString error;
    ASSERT_TRUE(platform::replaceFileContents(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(real), QByteArray("new"));
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(real).permissions() & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
