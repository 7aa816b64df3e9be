// File names kept as bytes, file kinds judged before opening, and whole-file replacement: names
// that are not UTF-8 round-trip and show in Shift_JIS; a FIFO or a device is never opened; a
// replacement that fails (a file-size limit here) leaves the old file and no temporary file.
#include "platform/LocalFiles.h"
#include "tests/support/files/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileNames, EveryByteSequenceRoundTrips)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool undecoded;
    } cases[] = {
        { "ASCII", "/home/u/A.TXT", false },
        { "UTF-8", "/home/u/\xe6\x9c\xac.TXT", false },
        { "Shift_JIS", "/card/\x96\x7b\x82\xcc.TXT", true }, // "本の"
        { "lone continuation byte", "a\x80z", true },
        { "cut UTF-8 sequence", "a\xe6\x9c", true },
        { "overlong slash", "a\xc0\xafz", true },
        { "UTF-8 of a surrogate", "\xed\xa0\x80", true },
        { "four-byte UTF-8", "\xf0\x9f\x93\x96", false },
        { "a byte-order mark first",
            "\xef\xbb\xbf"
            "a",
            false },
        { "a byte-order mark after a Shift_JIS byte",
            "\x83\xef\xbb\xbf"
            "a",
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString decoded = platform::decodeFileName(c.bytes);
        EXPECT_EQ(platform::encodeFileName(decoded), c.bytes);
        EXPECT_EQ(platform::hasUndecodedBytes(decoded), c.undecoded);
        // Qt drops a leading byte-order mark, which is part of the name.
        if (!c.undecoded && !c.bytes.startsWith("\xef\xbb\xbf")) {
            EXPECT_EQ(decoded, QFile::decodeName(c.bytes));
        }
    }
    // Joining decoded names joins their bytes.
    const QByteArray folder("/card/\x96\x7b");
    const QByteArray name("\x82\xcc.TXT");
    EXPECT_EQ(
        platform::encodeFileName(platform::decodeFileName(folder) + "/" + platform::decodeFileName(name)),
        folder + "/" + name);
}

TEST(FileNames, ShownInShiftJisWhereTheyAreNotUtf8)
{
    EXPECT_EQ(platform::displayFileName(platform::decodeFileName("/card/\x96\x7b/\xe6\x98\x9f.TXT")),
        QString::fromUtf8("/card/本/星.TXT"));
    // Neither UTF-8 nor Shift_JIS: the stray byte shows as U+FFFD, also a lead byte at the end.
    EXPECT_EQ(platform::displayFileName(platform::decodeFileName("a\xff.TXT")),
        QString::fromUtf8("a\xef\xbf\xbd.TXT"));
    EXPECT_EQ(platform::displayFileName(platform::decodeFileName("/card/\x96\x7b\x82")),
        QString::fromUtf8("/card/\xef\xbf\xbd\x7b\xef\xbf\xbd"));
}

// Folders named in Shift_JIS are made, listed, made absolute and resolved by their bytes, in the
// working folder too: Qt's own file classes would name other folders (U+FFFD in their bytes).
TEST(FileNames, ShiftJisFoldersAreMadeListedAndResolvedByTheirBytes)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray test = "\x83\x65\x83\x58\x83\x67"; // テスト
    const QString nested = platform::decodeFileName(root + "/" + test + "/" + test);
    int error = -1;
    ASSERT_TRUE(platform::makeFolders(nested, &error));
    EXPECT_TRUE(platform::makeFolders(nested)); // there already
    EXPECT_EQ(platform::fileStatus(nested).kind, platform::FileKind::Folder);
    EXPECT_TRUE(platform::isListableFolder(nested));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0)
        << "Qt lists no name that is not UTF-8: the one folder made is left out";
    std::vector<platform::NamedFolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(QFile::decodeName(root), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(platform::encodeFileName(entries[0].name), test);
    EXPECT_EQ(entries[0].status.kind, platform::FileKind::Folder);

    // A file where a folder is wanted stops the making, with its cause.
    const QString file = platform::decodeFileName(root + "/" + test + "/file");
    ASSERT_EQ(std::fclose(std::fopen(platform::encodeFileName(file).constData(), "w")), 0);
    EXPECT_FALSE(platform::makeFolders(file + "/below", &error));
    EXPECT_EQ(error, ENOTDIR);

    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir((root + "/" + test).constData()), 0);
    EXPECT_EQ(
        platform::encodeFileName(platform::absoluteFileName(platform::decodeFileName("./x/../" + test))),
        root + "/" + test + "/" + test);
    EXPECT_EQ(
        platform::canonicalFileName(QFile::decodeName("..")), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(platform::absoluteFileName(QStringLiteral("/a//b/./c")), QStringLiteral("/a/b/c"));
    ASSERT_EQ(::chdir(previous.constData()), 0);
}

TEST(FileKinds, OnlyARegularFileIsOpened)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string file = root + "/A.TXT";
    const std::string fifo = root + "/PIPE.TXT";
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), (root + "/link").c_str()), 0);
    struct Case {
        std::string path;
        platform::FileKind kind;
    };
    for (const Case& c : { Case { file, platform::FileKind::Regular },
             Case { root + "/link", platform::FileKind::Regular }, Case { root, platform::FileKind::Folder },
             Case { fifo, platform::FileKind::Special }, Case { "/dev/zero", platform::FileKind::Special },
             Case { root + "/none", platform::FileKind::Missing },
             Case { file + "/under", platform::FileKind::Missing } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::fileStatus(c.path.c_str()).kind, c.kind);
        platform::FileStatus status;
        // A FIFO without a writer would block an open for ever.
        const int fd = platform::openRegularFile(c.path.c_str(), &status);
        EXPECT_EQ(fd >= 0, c.kind == platform::FileKind::Regular);
        EXPECT_EQ(status.kind, c.kind);
        if (fd >= 0)
            ::close(fd);
        QByteArray bytes;
        EXPECT_EQ(platform::readRegularFile(c.path.c_str(), 2, bytes), c.kind == platform::FileKind::Regular);
        EXPECT_EQ(bytes, c.kind == platform::FileKind::Regular ? QByteArray("ab") : QByteArray());
    }
}

// A file-size limit fails the write with EFBIG (SIGXFSZ ignored): the old file stays byte for
// byte and the temporary file is removed.
TEST(FileReplacement, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/data";
    const std::string old = "old contents";
    ASSERT_TRUE(platform::replaceFileContents(path.c_str(), old.data(), old.size()));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    const std::string large(4096, 'n');
    int error = 0;
    bool replaced = false;
    {
        const testfiles::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isSet());
        replaced = platform::replaceFileContents(path.c_str(), large.data(), large.size(), &error);
    }

    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, EFBIG);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "data" });

    // Replaced for real, the file keeps its mode.
    ASSERT_TRUE(platform::replaceFileContents(path.c_str(), large.data(), large.size()));
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_size, 4096);
}

// A save through a symbolic link writes its fresh file beside the link's target; a cut save's
// leftover is found there too, while a name of six lower-case letters is never taken for one.
TEST(FileReplacement, LeftoversAreRemovedBesideTheTargetOfALink)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/kept"));
    for (const char* name : { "/kept/data", "/kept/data.Xy12zz", "/kept/data.backup", "/data.Q7xk2P" }) {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    ASSERT_EQ(::symlink((root + "/kept/data").toLocal8Bit().constData(),
                  (root + "/link").toLocal8Bit().constData()),
        0);
    EXPECT_EQ(platform::removeInterruptedSaves(root, "link"), 1);
    EXPECT_EQ(
        QDir(root + "/kept").entryList(QDir::Files | QDir::Hidden), (QStringList { "data", "data.backup" }));
    EXPECT_EQ(platform::removeInterruptedSaves(root, "(?i)DATA"), 1);
    EXPECT_FALSE(QFile::exists(root + "/data.Q7xk2P"));
}

// A save of a name that leaves no room for ".XXXXXX" after it (249-255 bytes) writes into a hidden
// fresh file of a form of its own: what such a save cut short leaves is removed, by the file's
// name or by a pattern of names, while files of a like shape that no save of them makes are kept.
TEST(FileReplacement, LeftoversOfLongNamesAreRemoved)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::string hiragana;
    for (int i = 0; i < 83; ++i)
        hiragana += "\xE3\x81\x82";
    const std::string mine = hiragana + ".m3u"; // 253 bytes, cut inside a character
    const std::string other = std::string(251, 'q') + ".m3u";
    std::string leftovers[2];
    for (int i = 0; i < 2; ++i) {
        const int fd
            = platform::createSaveTemporary((root + "/" + (i == 0 ? mine : other)).c_str(), leftovers[i]);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
    }
    const std::string kept[] = {
        "." + std::string(247, 'q') + ".backup", // not a fresh file's suffix
        "." + std::string(200, 'q') + ".Xy12zz", // shorter than any cut name
        std::string(247, 'q') + ".Xy12zz", // not hidden, and no playlist's name before the suffix
        "." + std::string(247, 'q') + ".m3u", // no suffix
    };
    for (const std::string& name : kept) {
        QFile file(QString::fromStdString(root + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    const auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };

    EXPECT_EQ(platform::removeInterruptedSaves(dir.path(),
                  QRegularExpression::escape(platform::decodeFileName(QByteArray::fromStdString(mine)))),
        1);
    EXPECT_FALSE(exists(leftovers[0]));
    EXPECT_TRUE(exists(leftovers[1]));
    EXPECT_EQ(platform::removeInterruptedSaves(dir.path(), QStringLiteral("(?i).+\\.m3u")), 1);
    EXPECT_FALSE(exists(leftovers[1]));
    for (const std::string& name : kept)
        EXPECT_TRUE(exists(root + "/" + name)) << name;
}

} // namespace
