// The mp3towav driver end to end: the built plug-in loaded from the installation folder, the
// information lines, the WAV file it writes, its exit status for a file that does not open, and
// what it and the frame decoder's own driver make of a tune with one damaged frame.
#include "tests/support/tunes/Id3TestWriter.h"
#include "Mp3Fixtures.h"
#include "platform/ByteOrder.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <sys/stat.h>

using namespace mp3test;

namespace {

QString tool(const char* name = "mp3towav")
{
    return QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + "/bin/" + name;
}

// A little-endian field of 2 or 4 bytes at `at`; 0 when the file is too short for it.
quint32 le(const QByteArray& b, int at, int bytes)
{
    if (at < 0 || at > b.size() - bytes)
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
    return bytes == 2 ? platform::readLe16(p) : platform::readLe32(p);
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
// fails with status 1 (not the 2 of bad arguments), naming the output and the cause.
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
    EXPECT_EQ(denied.exitCode(), 1);
    EXPECT_TRUE(denied.readAllStandardError().contains(
        "cannot write " + dir.filePath("missing/out.wav").toUtf8() + ": No such file or directory"));
    EXPECT_EQ(
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "out.wav" });
}

struct ToolRun {
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess p;
    p.start(tool(), arguments);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Exit status and the message on stderr, case by case: 1 when the input holds nothing to decode
// (and nothing is written), 2 for wrong arguments, 3 when the input is damaged or cut short (and
// the WAV holds what could be decoded).
TEST(Mp3ToWav, ExitStatusAndMessageTable)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    const QString good = encode(
        "towav_table", 44100, 2, { "synth", "3", "sine", "440", "gain", "-20" }, { "-b", "128", "-t" });
    const QByteArray tune = readAll(good);
    const std::vector<qint64> frames = frameStarts(tune, 0);
    ASSERT_GT(frames.size(), 20u);
    const qint64 middle = frames[frames.size() / 2] + 100;

    QDir(fixtureDir().filePath("a folder.mp3")).removeRecursively();
    ASSERT_TRUE(QDir(fixtureDir().path()).mkpath("a folder.mp3"));
    const QString wavNamedMp3 = fixtureDir().filePath("table_wav.mp3");
    QFile::remove(wavNamedMp3);
    ASSERT_TRUE(run("sox",
        { "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", wavNamedMp3, "synth", "2", "sine",
            "440" }));
    const QString mpeg25 = encode("towav_mpeg25", 8000, 1, { "synth", "2", "sine", "440" }, { "-b", "16" });
    const QString notNamedMp3 = fixtureDir().filePath("table_tune.wav");
    QFile::remove(notNamedMp3);
    ASSERT_TRUE(QFile::copy(good, notNamedMp3));
    auto file = [](const QString& name, const QByteArray& bytes) {
        const QString path = fixtureDir().filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(writeAll(path, bytes));
        return path;
    };

    struct Case {
        const char* name;
        QStringList arguments; // the output file is appended
        int exitCode;
        QStringList messages; // each must appear on stderr
        qint64 wavFrames; // sample frames in the WAV written; -1: none written
    };
    const Case cases[] = {
        { "missing file", { fixtureDir().filePath("no such tune.mp3") }, 1, { "no such file" }, -1 },
        { "a folder", { fixtureDir().filePath("a folder.mp3") }, 1, { "is a folder" }, -1 },
        { "empty file", { file("table_empty.mp3", {}) }, 1, { "the file is empty" }, -1 },
        { "a WAV named .mp3", { wavNamedMp3 }, 1, { "holds no MPEG audio" }, -1 },
        { "MPEG-2.5", { mpeg25 }, 1, { "holds no MPEG audio", "MPEG-2.5" }, -1 },
        { "not named .mp3", { notNamedMp3 }, 1, { "only files named *.mp3" }, -1 },
        { "negative seek", { good, "--seek", "-3" }, 2, { "--seek", "-3" }, -1 },
        { "whole", { good }, 0, {}, qint64(frames.size()) * 1152 },
        { "cut short", { file("table_cut.mp3", tune.left(middle)) }, 3,
            { "cut short", "holds what could be decoded" }, qint64(frames.size() / 2) * 1152 },
        { "zeros inside",
            { file("table_zeros.mp3", tune.left(middle) + QByteArray(20480, 0) + tune.mid(middle)) }, 3,
            { "lost sync", "20480 bytes skipped", "holds what could be decoded" }, -2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = fixtureDir().filePath("table_out.wav");
        QFile::remove(out);
        // The output's placement in the argument list: before a trailing "--seek N".
        QStringList arguments = c.arguments;
        arguments.insert(1, out);
        const ToolRun r = runTool(arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors.toStdString();
        for (const QString& message : c.messages)
            EXPECT_TRUE(r.errors.contains(message)) << message.toStdString() << " not in\n"
                                                    << r.errors.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        }
        const QByteArray wav = readAll(out);
        if (c.wavFrames == -1) {
            EXPECT_FALSE(QFile::exists(out));
        } else {
            ASSERT_GT(wav.size(), 44);
            EXPECT_EQ(le(wav, 40, 4), quint32(wav.size() - 44));
            if (c.wavFrames >= 0) {
                EXPECT_EQ(qint64(wav.size() - 44) / 4, c.wavFrames);
            }
        }
    }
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

// Tunes that are FIFOs, devices or folders are refused by their type before anything opens
// them: a FIFO would block the open for ever and /dev/zero never ends. The wait below only keeps
// a hung tool from holding the run; what is asserted is the exit and the message.
TEST(Mp3ToWav, SpecialFilesAreRefusedByType)
{
    const QString fifo = fixtureDir().filePath("special_fifo.mp3");
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = fixtureDir().filePath("special_folder.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString input;
        const char* message;
    } cases[] = {
        { QStringLiteral("/dev/zero"), "not a regular file" },
        { fifo, "not a regular file" },
        { folder, "is a folder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QString out = fixtureDir().filePath("special_out.wav");
        QProcess p;
        p.start(tool(), { c.input, out });
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished(-1);
            ADD_FAILURE() << "the tool did not end";
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << errors.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// Runs the tool with arguments given as bytes, for names that are not UTF-8 (QProcess would
// encode them); its standard error goes to `errorsPath`. Gives the exit status, -1 when it did not
// exit by itself.
int runWithByteArguments(const std::vector<QByteArray>& arguments, const QByteArray& errorsPath)
{
    std::vector<QByteArray> words { QFile::encodeName(tool()) };
    words.insert(words.end(), arguments.begin(), arguments.end());
    return spawnAndWait(std::move(words), QByteArray(), errorsPath);
}

// Names from an old FAT card are Shift_JIS bytes, which are not UTF-8: the tune opens and the WAV
// gets exactly the name asked for.
TEST(Mp3ToWav, ShiftJisFileNamesOpen)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    const QString tune
        = encode("towav_sjis", 44100, 2, { "synth", "1", "sine", "440" }, { "-b", "128", "-t" });
    const QByteArray folder = QFile::encodeName(fixtureDir().path()) + '/';
    const QByteArray in = folder + "\x83\x65\x83\x58\x83\x67.mp3"; // "テスト" in Shift_JIS
    const QByteArray out = folder + "\x8b\xc8.wav"; // "曲"
    ASSERT_TRUE(QFile::copy(tune, QFile::decodeName(folder) + QStringLiteral("sjis_source.mp3")));
    ASSERT_EQ(::rename((folder + "sjis_source.mp3").constData(), in.constData()), 0);
    const QByteArray errorsPath = folder + "sjis_errors.txt";
    EXPECT_EQ(runWithByteArguments({ in, out }, errorsPath), 0)
        << readAll(QFile::decodeName(errorsPath)).constData();
    struct stat written = {};
    ASSERT_EQ(::stat(out.constData(), &written), 0);
    EXPECT_GT(written.st_size, 44);
    // A name the tool cannot find is shown with the bytes it was given.
    const QByteArray missing = folder + "\x83\x65.mp3";
    EXPECT_EQ(runWithByteArguments({ missing, out }, errorsPath), 1);
    QFile errors(QFile::decodeName(errorsPath));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errors.readAll().contains(missing + ": no such file"));
}

// "-" names no file to these tools: it is refused by name as the input and as the output (status
// 2, nothing written), never read as an empty input nor written as a file called "-".
TEST(Mp3ToWav, DashIsRefusedAsEitherFile)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    const QString tune = encode("dash_tune", 22050, 1, { "synth", "1", "sine", "440" }, { "-b", "32" });
    QDir dir(fixtureDir().filePath("dash"));
    dir.removeRecursively();
    ASSERT_TRUE(dir.mkpath("."));
    struct Case {
        const char* tool;
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        { "mp3towav", { "-", "out.wav" }, "standard input" },
        { "mp3towav", { tune, "-" }, "standard output" },
        { "mp3framedec", { "-", "out.wav" }, "standard input" },
        { "mp3framedec", { tune, "-" }, "standard output" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.join(' ').toStdString());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(tool(c.tool), c.arguments);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().contains(c.message));
        EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

// What a tool made of a tune: its exit status, what it said, and the WAV it wrote.
struct Decoding {
    int exitCode = -1;
    QByteArray errors;
    qint64 frames = -1; // sample frames in the WAV
    int peak = 0; // the largest sample magnitude
};

Decoding decodeWith(const char* name, const QString& in)
{
    Decoding d;
    const QString out = fixtureDir().filePath("damage_out.wav");
    QFile::remove(out);
    QProcess p;
    p.start(tool(name), { in, out });
    if (!p.waitForFinished(120000))
        return d;
    d.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    d.errors = p.readAllStandardError();
    const QByteArray wav = readAll(out);
    if (wav.size() < 44)
        return d;
    const int channels = int(le(wav, 22, 2));
    d.frames = channels > 0 ? (wav.size() - 44) / (2 * channels) : -1;
    for (int i = 44; i + 2 <= wav.size(); i += 2)
        d.peak = std::max(d.peak, std::abs(int(qint16(le(wav, i, 2)))));
    return d;
}

// Damages the middle frame of a tune with bytes from a fixed seed: its side information, its main
// data, its header, or a run of bytes cut out of it.
QByteArray damageMiddleFrame(const QByteArray& tune, const char* kind)
{
    const std::vector<qint64> frames = frameStarts(tune, 0);
    if (frames.size() < 3)
        return {};
    const size_t middle = frames.size() / 2;
    const qint64 at = frames[middle];
    const qint64 length = frames[middle + 1] - at;
    const uchar b1 = uchar(tune[at + 1]);
    const bool mpeg1 = (b1 >> 3) & 1;
    const bool mono = (uchar(tune[at + 3]) >> 6) == 3;
    const int header = (b1 & 1) ? 4 : 6; // a CRC word follows the header when the bit is clear
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    std::mt19937 random(20240611);
    QByteArray damaged = tune;
    auto scramble = [&](qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i)
            damaged[i] = char(random() & 0xff);
    };
    const std::string k(kind);
    if (k == "side information")
        scramble(at + header, at + header + sideInfo);
    else if (k == "main data")
        scramble(at + header + sideInfo, at + length);
    else if (k == "header")
        scramble(at, at + 4);
    else if (k == "cut")
        damaged.remove(at + header + sideInfo + qint64(random() % 40), 40 + qint64(random() % (length / 2)));
    return damaged;
}

// One damaged frame in the middle of a tune, in each kind of stream. Through the player's plug-in
// (mp3towav): no sample above 1.5 times the clean tune's peak, the damaged frame plays as silence
// in its place so the tune keeps its length, and the damage is told (exit 3). Through the frame
// decoder alone (mp3framedec, as the viewer's book sounds are decoded): the same bound, and the
// damage is told.
TEST(Mp3ToWav, DamagedFramesAreConcealedTable)
{
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    // A sweep over brown noise: its loudest frames stand well below full scale.
    const QStringList signal { "synth", "4", "sine", "100-8000", "brownnoise", "remix", "1", "2", "gain",
        "-6" };
    struct Stream {
        const char* name;
        QString path;
    };
    const Stream streams[] = {
        { "MPEG-1", encode("damage_mpeg1", 44100, 2, signal, { "-b", "128", "-m", "j" }) },
        { "MPEG-2", encode("damage_mpeg2", 22050, 2, signal, { "-b", "64", "-m", "j" }) },
        { "CRC", encode("damage_crc", 44100, 2, signal, { "-b", "128", "-m", "j", "-p" }) },
    };
    for (const Stream& stream : streams) {
        ASSERT_FALSE(stream.path.isEmpty());
        const QByteArray tune = readAll(stream.path);
        for (const char* name : { "mp3towav", "mp3framedec" }) {
            const Decoding clean = decodeWith(name, stream.path);
            ASSERT_EQ(clean.exitCode, 0) << stream.name << " " << name << ": " << clean.errors.constData();
            ASSERT_GT(clean.peak, 8000);
            for (const char* kind : { "side information", "main data", "header", "cut" }) {
                SCOPED_TRACE(std::string(stream.name) + ", " + kind + ", " + name);
                const QString path = fixtureDir().filePath("damaged.mp3");
                QFile::remove(path);
                ASSERT_TRUE(writeAll(path, damageMiddleFrame(tune, kind)));
                const Decoding d = decodeWith(name, path);
                EXPECT_LE(d.peak, clean.peak * 3 / 2) << "clean peak " << clean.peak;
                EXPECT_EQ(d.exitCode, 3) << d.errors.constData();
                EXPECT_TRUE(d.errors.contains("warning")) << d.errors.constData();
                if (std::string(name) == "mp3towav") {
                    EXPECT_EQ(d.frames, clean.frames);
                    // The middle frame of a 4 s tune: the warning places the damage there.
                    EXPECT_TRUE(d.errors.contains(" at 2.0 s ")) << d.errors.constData();
                }
            }
        }
    }
}

} // namespace
