// tunedeck-library run as a program: "scan" writes the library file and says what it read and
// what it left out, "list" prints one tune a line with its tags and attributes and skips lines
// that are no tune with a warning, the attribute file is kept across scans, and bad arguments
// are refused.
#include "tests/support/tunes/TaggedTunes.h"
#include "tests/support/tunes/ToolRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

    struct ToolRun {
        int status;
        QString out;
        QString err;
    };
    // Runs the tool to its end: its exit status, standard output and standard error.
    ToolRun runWithStatus(const QStringList& arguments) const
    {
        const QString out = home_.path() + QStringLiteral("/out.txt");
        const QString err = home_.path() + QStringLiteral("/err.txt");
        std::vector<QByteArray> words { QByteArray(TUNEDECK_LIBRARY_PROGRAM) };
        for (const QString& a : arguments)
            words.push_back(a.toUtf8());
        const int status = tunes::spawnAndWait(std::move(words), out.toUtf8(), err.toUtf8());
        return { status, QString::fromUtf8(readAll(out)), QString::fromUtf8(readAll(err)) };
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

    // The tune whose name the library file cannot hold is counted at every scan.
    EXPECT_EQ(run({ "scan", "--sources", "internal" }),
        QStringLiteral("read %1\nread %2\ntunes 2 read 2 dropped 1\n").arg(second, first));
    EXPECT_EQ(run({ "scan", "--sources", "internal" }), QStringLiteral("tunes 2 read 0 dropped 1\n"));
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

// Tunes the library file cannot hold: a path with its field or line breaks, or one so long that
// its line passes the file's limit even with a one-character title. Each is counted as dropped
// and named on the standard error (a break written as an escape, every backslash doubled, so
// that the name stays on its line); the library keeps the rest. Named in walk order.
TEST_F(LibraryToolTest, ScanNamesEveryTuneTheLibraryFileCannotHold)
{
    const QByteArray audio = tunes::baseTuneAudio(home_.path());
    ASSERT_FALSE(audio.isEmpty());
    const QString root = home_.path() + QStringLiteral("/Documents/Music_Files");
    // Folders of 200 characters down to a tune path of 4,090 bytes, which the system still opens.
    QString deep = root + QStringLiteral("/z");
    while (deep.size() + 6 < 4090)
        deep += QLatin1Char('/') + QString(qMin(200, 4090 - 6 - int(deep.size()) - 1), QLatin1Char('z'));
    const QString unstorable = QStringLiteral(
        "tunedeck-library: left out, the library file cannot hold a TAB or a line break in a path: ");
    const QString overlong = QStringLiteral(
        "tunedeck-library: left out, its line would be longer than the library file holds (4093 bytes): ");
    const struct {
        QString name; // below the music folder
        QString message; // what the standard error says of it
    } cases[] = {
        { QStringLiteral("a\\b\rc.mp3"), unstorable + root + QStringLiteral("/a\\\\b\\rc.mp3") },
        { QStringLiteral("line\nbreak.mp3"), unstorable + root + QStringLiteral("/line\\nbreak.mp3") },
        { QStringLiteral("sub\nfolder/x.mp3"), unstorable + root + QStringLiteral("/sub\\nfolder/x.mp3") },
        { QStringLiteral("tab\there.mp3"), unstorable + root + QStringLiteral("/tab\\there.mp3") },
        { deep.mid(root.size() + 1) + QStringLiteral("/x.mp3"), overlong + deep + QStringLiteral("/x.mp3") },
    };
    const QString kept = root + QStringLiteral("/kept.mp3");
    ASSERT_TRUE(tunes::writeTaggedTune(kept, audio, tunes::tuneTags(QStringLiteral("K"))));
    QString named;
    for (const auto& c : cases) {
        ASSERT_TRUE(tunes::writeTaggedTune(
            root + QLatin1Char('/') + c.name, audio, tunes::tuneTags(QStringLiteral("x"))))
            << c.name.size();
        named += c.message + QLatin1Char('\n');
    }
    ASSERT_EQ((deep + QStringLiteral("/x.mp3")).toUtf8().size(), 4090);

    const ToolRun scanned = runWithStatus({ "scan", "--sources", "internal" });
    EXPECT_EQ(scanned.status, 0);
    EXPECT_EQ(
        scanned.out, QStringLiteral("read %1\nread %2/x.mp3\ntunes 1 read 2 dropped 5\n").arg(kept, deep));
    EXPECT_EQ(scanned.err, named);
    EXPECT_EQ(readAll(home_.path() + QStringLiteral("/Applications/TuneDeck/.library")).count('\n'), 1);
}

// A library file cut inside a line (a write cut short, a copy in part): the cut line is no tune.
// It is skipped with the warning that counts such lines and the rest is listed (exit 0); a file
// whose one line is cut holds no tune and is no library file (exit 1).
TEST_F(LibraryToolTest, ListSkipsACutLineWithAWarning)
{
    const QString library = home_.path() + QStringLiteral("/cut.library");
    const QByteArray whole = "/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n";
    const QString listed = QStringLiteral("/m/a.mp3\tA\t\t\t\t1\t1\t0\t\t0\t\n");
    const QString skipped
        = QStringLiteral("tunedeck-library: warning: %1: lines that are no tune, skipped: 1\n");
    const QString none
        = QStringLiteral("tunedeck-library: %1: not a library file: none of its 1 lines is a tune\n");
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
        QString out;
        QString err;
    } cases[] = {
        { "cut in a title", whole + "/m/b.mp3\tB-si", 0, listed, skipped },
        { "cut in a number", whole + "/m/b.mp3\tB\tC\tD\tE\t21", 0, listed, skipped },
        { "cut before the last TAB", whole + "/m/b.mp3\tB\t\t\t\t1\t1\t4294967", 0, listed, skipped },
        { "the one line cut", "/m/a.mp3\tA\t\t\t", 1, QString(), none },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        const ToolRun result = runWithStatus({ "list", "--library", library });
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err.arg(library));
    }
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
