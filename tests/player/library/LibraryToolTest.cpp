// tunedeck-library run as a program: "scan" writes the library file and says what it read,
// "list" prints one tune a line with its tags and attributes, the attribute file is kept across
// scans, and bad arguments are refused.
#include "tests/support/tunes/TaggedTunes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LibraryToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tunes::toolsAvailable())
            GTEST_SKIP() << "sox and lame are needed to make the tunes";
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        qputenv("PLATFORM_INSTALL_DIR", qgetenv("LUMEN_BINARY_DIR") + "/bin");
        qputenv("PLATFORM_SD_CARD", QByteArray());
        qputenv("PLATFORM_CF_CARD", QByteArray());
    }
    void TearDown() override
    {
        if (!oldHome_.isNull())
            qputenv("HOME", oldHome_);
    }

    // Runs the tool; its standard output, or "<failed>" when it did not exit 0.
    QString run(const QStringList& arguments) const
    {
        const QString out = home_.path() + QStringLiteral("/out.txt");
        if (!tunes::runTool(QStringLiteral(TUNEDECK_LIBRARY_PROGRAM), arguments, out))
            return QStringLiteral("<failed>");
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir home_;
    QByteArray oldHome_;
};

TEST_F(LibraryToolTest, ScanThenListPrintsOneTuneALine)
{
    const QByteArray audio = tunes::baseTuneAudio(home_.path());
    ASSERT_FALSE(audio.isEmpty());
    const QString root = home_.path() + QStringLiteral("/Documents/Music_Files");
    const QString first = root + QStringLiteral("/アルバム/01.mp3");
    const QString second = root + QStringLiteral("/b.mp3");
    ASSERT_TRUE(tunes::writeTaggedTune(first, audio,
        tunes::tuneTags(
            QStringLiteral("一曲目"), QStringLiteral("歌手"), QStringLiteral("盤"), QString(), 1)));
    ASSERT_TRUE(tunes::writeTaggedTune(second, audio, tunes::tuneTags(QString())));
    ASSERT_TRUE(tunes::writeTaggedTune(
        root + QStringLiteral("/c\td.mp3"), audio, tunes::tuneTags(QStringLiteral("x"))));

    EXPECT_EQ(run({ "scan", "--sources", "internal" }),
        QStringLiteral("read %1\nread %2\ntunes 2 read 2 dropped 0\n").arg(second, first));
    EXPECT_EQ(run({ "scan", "--sources", "internal" }), QStringLiteral("tunes 2 read 0 dropped 0\n"));
    EXPECT_TRUE(QFile::exists(home_.path() + QStringLiteral("/Applications/TuneDeck/.library")));
    EXPECT_EQ(run({ "list" }),
        QStringLiteral("%1\tb.mp3\t\t\t\t1\t-1\t0\t\t0\t\n%2\t一曲目\t歌手\t盤\t\t1\t1\t0\t\t0\t\n")
            .arg(second, first));

    EXPECT_EQ(run({ "scan", "--sources", "none" }),
        QStringLiteral("drop %1\ndrop %2\ntunes 0 read 0 dropped 2\n").arg(second, first));
}

TEST_F(LibraryToolTest, ListShowsTheAttributeFileAndScanKeepsItsRecords)
{
    const QByteArray audio = tunes::baseTuneAudio(home_.path());
    ASSERT_FALSE(audio.isEmpty());
    const QString tune = home_.path() + QStringLiteral("/Documents/Music_Files/a.mp3");
    ASSERT_TRUE(tunes::writeTaggedTune(tune, audio, tunes::tuneTags(QStringLiteral("A"))));
    ASSERT_EQ(run({ "scan", "--sources", "internal" }),
        QStringLiteral("read %1\ntunes 1 read 1 dropped 0\n").arg(tune));
    // Without a file to read, the first scan starts one.
    const QString attributes = home_.path() + QStringLiteral("/Applications/TuneDeck/.library.attr2");
    ASSERT_TRUE(QFile::exists(attributes));

    const QByteArray record = tune.toUtf8() + "\t3\t1700000000\t4\t良い曲\t\n";
    QFile file(attributes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.write("\n" + record) > 0);
    file.close();
    const QString date = QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(run({ "list" }), QStringLiteral("%1\tA\t\t\t\t1\t-1\t3\t%2\t4\t良い曲\n").arg(tune, date));

    EXPECT_EQ(run({ "scan", "--sources", "internal" }), QStringLiteral("tunes 1 read 0 dropped 0\n"));
    EXPECT_TRUE(readAll(attributes).endsWith(record));
    // A tune that leaves the library for good takes its record along.
    ASSERT_TRUE(QFile::remove(tune));
    EXPECT_EQ(run({ "scan", "--sources", "internal" }),
        QStringLiteral("drop %1\ntunes 0 read 0 dropped 1\n").arg(tune));
    EXPECT_FALSE(readAll(attributes).contains("良い曲"));
}

TEST_F(LibraryToolTest, RefusesBadArgumentsAndAMissingLibrary)
{
    EXPECT_EQ(run({}), QStringLiteral("<failed>"));
    EXPECT_EQ(run({ "scan", "--sources", "floppy" }), QStringLiteral("<failed>"));
    EXPECT_EQ(run({ "list", "--sources", "internal" }), QStringLiteral("<failed>"));
    EXPECT_EQ(
        run({ "list", "--library", home_.path() + QStringLiteral("/none") }), QStringLiteral("<failed>"));
}

} // namespace
