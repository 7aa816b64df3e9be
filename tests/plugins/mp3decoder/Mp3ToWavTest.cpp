// The mp3towav driver end to end: the built plug-in loaded from the installation folder, the
// information lines, the WAV file it writes, and its exit status for a file that does not open.
#include "Id3TestWriter.h"
#include "Mp3Fixtures.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mp3test;

namespace {

QString tool()
{
    return QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + "/bin/mp3towav";
}

quint32 le(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

TEST(Mp3ToWav, WritesWhatThePlugInDelivers)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    using namespace id3test;
    const QString mono
        = encode("towav_mono", 22050, 1, { "synth", "1", "sine", "440" }, { "-b", "32", "-t" });
    const QString in = fixtureDir().filePath("towav_tagged.mp3");
    ASSERT_TRUE(writeAll(in,
        tag(4, 0,
            frame(4, "TIT2", text(3, QString::fromUtf8("曲名").toUtf8())) + frame(4, "TRCK", text(0, "4")))
            + readAll(mono)));
    const QString out = fixtureDir().filePath("towav.wav");

    QProcess p;
    p.start(tool(), { in, out, "--seek", "0" });
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QString lines = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected :
        { "title: 曲名\n", "track: 4\n", "channels: 1\n", "bit_rate: 32\n", "frequency: 22050\n",
            "format: MPEG-2 LSF Layer 3\n", "display: MPEG-2 LSF Layer 3 / Mono / 32kbps, 22.1kHz\n" })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << " missing from\n"
                                                                 << lines.toStdString();

    const QByteArray wav = readAll(out);
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 22, 2), 2u); // channels
    EXPECT_EQ(le(wav, 24, 4), 22050u); // rate
    EXPECT_EQ(le(wav, 34, 2), 16u); // bits
    EXPECT_EQ(le(wav, 40, 4), quint32(wav.size() - 44));
    const size_t frames = frameStarts(readAll(mono), 0).size();
    EXPECT_EQ(quint32(wav.size() - 44), frames * 576 * 4);
    for (int i = 44; i + 4 <= wav.size(); i += 4)
        ASSERT_EQ(le(wav, i, 2), le(wav, i + 2, 2)) << "left and right differ at byte " << i;
}

// The WAV goes to a fresh file that is renamed over the output: an existing output is replaced
// whole and keeps its permissions, nothing is left behind, and an output that cannot be written
// fails with status 2.
TEST(Mp3ToWav, ReplacesTheOutputWhole)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    const QString in
        = encode("towav_replace", 44100, 2, { "synth", "1", "sine", "440" }, { "-b", "128", "-t" });
    QDir dir(fixtureDir().filePath("towav_replace_out"));
    dir.removeRecursively();
    ASSERT_TRUE(dir.mkpath("."));
    const QString out = dir.filePath("out.wav");
    ASSERT_TRUE(writeAll(out, QByteArray(200000, 'o')));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(out, mode));

    QProcess p;
    p.start(tool(), { in, out });
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QByteArray wav = readAll(out);
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(le(wav, 4, 4), quint32(wav.size() - 8));
    EXPECT_EQ(le(wav, 40, 4), quint32(wav.size() - 44));
    EXPECT_FALSE(wav.contains("oooo"));
    // The "user" bits mirror the owner bits for the file's owner; only the stored ones count.
    const auto stored
        = QFile::permissions(out) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(stored, mode);
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList { "out.wav" });

    QProcess denied;
    denied.start(tool(), { in, dir.filePath("missing/out.wav") });
    ASSERT_TRUE(denied.waitForFinished(60000));
    EXPECT_EQ(denied.exitCode(), 2);
    EXPECT_EQ(
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "out.wav" });
}

TEST(Mp3ToWav, FailsWhenTheTuneDoesNotOpen)
{
    const QString in = fixtureDir().filePath("not_audio.mp3");
    ASSERT_TRUE(writeAll(in, QByteArray(4000, 'x')));
    QProcess p;
    p.start(tool(), { in, fixtureDir().filePath("none.wav") });
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(fixtureDir().filePath("none.wav")));
}

} // namespace
