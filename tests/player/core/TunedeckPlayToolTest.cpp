// tunedeck-play as a user runs it: its event lines (standard output) and message lines (standard
// error, naming the tune), its exit codes and the PCM it plays into the WAV backend.
#include "tests/support/tdtone/TdtoneFormat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace {

// Runs the built tunedeck-play as a child process against a temporary install folder whose only
// music plug-in is a link to the test decoder. A test writes tunes with tune(), which also records
// their headers, then calls run() and checks the exit code, the event lines and the messages. The
// PCM from wavSamples() is compared with what tdtone::expectedStereo() computes from the same
// headers. The output of a run replaces that of the one before, so results must be checked before
// the next run().
class TunedeckPlayToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString binary = qEnvironmentVariable("LUMEN_BINARY_DIR");
        tool = binary + "/bin/tunedeck-play";
        ASSERT_TRUE(QFile::exists(tool));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("install/plugins/music")));
        // Creating a symbolic link succeeds even when its target does not exist, so a plug-in that
        // was not built shows up later as failed playback, not here.
        ASSERT_TRUE(QFile::link(binary + "/tests/playerplugins/plugins/music/libtdtoneplugin.so",
            dir.filePath("install/plugins/music/libtdtoneplugin.so")));
    }

    // Returns the path and appends the header to `headers`, so a tune's index there is the order
    // of the calls. The write is checked with EXPECT because ASSERT needs a function returning
    // void.
    QString tune(const QString& name, uint32_t rateHz, uint32_t frames, uint32_t seed, uint8_t flags = 0)
    {
        tdtone::Header header;
        header.rateHz = rateHz;
        header.frames = frames;
        header.seed = seed;
        header.flags = flags;
        headers.push_back(header);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(tdtone::writeFile(path.toStdString(), header));
        return path;
    }

    // The numbered messages, which go to standard error ("tunedeck-play: [TUNE: ]msg N TEXT").
    QStringList messages() const
    {
        // The tune's name is optional in the pattern: an audio device failure has none, a failure
        // to open a file has one. Other lines on standard error are left out.
        return errors.split('\n', Qt::SkipEmptyParts)
            .filter(QRegularExpression("^tunedeck-play: (.*: )?msg "));
    }

    // Runs the tool (or `program` with the arguments given); returns its exit code and fills
    // `lines` with its standard output.
    int run(const QStringList& args, const QString& audio, const QString& pulseServer = QString(),
        const QString& program = QString())
    {
        QProcess process;
        // Starts from the inherited environment and replaces only what the test controls, so
        // settings the tool needs to run stay in place. PULSE_SERVER is left as inherited unless a
        // test gives one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PLATFORM_INSTALL_DIR", dir.filePath("install"));
        env.insert("PLATFORM_AUDIO", audio);
        env.insert("HOME", dir.path());
        if (!pulseServer.isEmpty())
            env.insert("PULSE_SERVER", pulseServer);
        process.setProcessEnvironment(env);
        process.start(program.isEmpty() ? tool : program, args);
        // -1 lifts QProcess's default limit of 30 seconds.
        EXPECT_TRUE(process.waitForFinished(-1));
        lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        errors = QString::fromUtf8(process.readAllStandardError());
        // A crash becomes -1, which no test expects, so it cannot pass for one of the exit codes
        // 0, 1 or 2.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Reads the samples after a 44 byte WAV header, in the machine's byte order. A file that
    // cannot be opened gives an empty vector, so comparing it with a real tune fails without a
    // crash.
    std::vector<int16_t> wavSamples(const QString& name) const
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll().mid(44);
        // Halving rounds down, so an odd last byte is dropped and the copy stays inside both
        // buffers.
        std::vector<int16_t> samples(static_cast<size_t>(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

    QTemporaryDir dir;
    QString tool;
    QStringList lines;
    QString errors;
    std::vector<tdtone::Header> headers;
};

TEST_F(TunedeckPlayToolTest, PlaysTheFilesInOrderAndExitsWhenStopped)
{
    // The two tunes differ in rate, length and seed, so swapped, mixed or cut output cannot match.
    // Their PCM is expected in separate files, o.wav for the first opening and o-2.wav for the
    // second.
    const QString a = tune("a.tdt", 44100, 50000, 1);
    const QString b = tune("b.tdt", 32000, 20000, 2);
    EXPECT_EQ(run({ a, b }, "wav:" + dir.filePath("o.wav") + ",fast"), 0);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "ev 7 1 0");
    EXPECT_TRUE(lines.contains("ev 7 0 0"));
    EXPECT_TRUE(lines.filter("msg ").isEmpty());
    EXPECT_EQ(wavSamples("o.wav"), tdtone::expectedStereo(headers[0], 0, headers[0].frames));
    EXPECT_EQ(wavSamples("o-2.wav"), tdtone::expectedStereo(headers[1], 0, headers[1].frames));
    // Nothing went wrong, so nothing is said on standard error (the player's trace lines are off).
    EXPECT_EQ(errors.toStdString(), "");
}

TEST_F(TunedeckPlayToolTest, ReportsMessagesAndExitsWithOne)
{
    const QString a = tune("a.tdt", 44100, 4410, 3);
    // Nothing creates this socket, so connecting to it fails whether or not the machine runs a
    // sound server.
    EXPECT_EQ(run({ a }, "pulse", "unix:" + dir.filePath("dead-socket")), 1);
    EXPECT_EQ(messages().join('|'), "tunedeck-play: msg 4 Unable to open audio device");
    EXPECT_TRUE(lines.filter("msg ").isEmpty());
    EXPECT_FALSE(lines.contains("ev 7 1 0"));

    const QString missing = dir.filePath("missing.tdt");
    EXPECT_EQ(run({ missing }, "wav:" + dir.filePath("m.wav") + ",fast"), 1);
    // Has to end the test on failure, as first() on an empty list is not allowed.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("tunedeck-play: " + missing + ": msg 5 "))
        << errors.toStdString();
    EXPECT_TRUE(lines.filter("msg ").isEmpty());

    // An order the tool does not know is a wrong argument and gives 2, where a failure to play
    // gives 1.
    EXPECT_EQ(run({ "--order", "9", a }, "pulse"), 2);
}

// A FIFO would block the plug-in's open for ever, a device never ends, a folder holds no tune:
// such arguments are refused by type before anything opens them.
TEST_F(TunedeckPlayToolTest, RefusesFifosDevicesAndFoldersByType)
{
    const QString a = tune("a.tdt", 44100, 4410, 3);
    const QString fifo = dir.filePath("fifo.tdt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.tdt")));
    const struct {
        QString argument;
        const char* message;
    } cases[] = {
        { fifo, "not a regular file" },
        { QStringLiteral("/dev/zero"), "not a regular file" },
        { dir.filePath("folder.tdt"), "is a folder" },
    };
    // A good tune stands before the refused argument. Exit code 2 without a start event shows that
    // the whole list is checked before the first tune plays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(run({ a, c.argument }, "wav:" + dir.filePath("r.wav") + ",fast"), 2);
        EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << errors.toStdString();
        EXPECT_FALSE(lines.contains("ev 7 1 0"));
    }
}

TEST_F(TunedeckPlayToolTest, GoesOnAfterATuneThatCannotPlay)
{
    // One run over a list holding exactly one tune that cannot play. The other tunes must still
    // play whole, while the exit code and one message report the failure.
    struct Case {
        const char* name;
        const char* order;
        QStringList tunes; // "good", "refused" (the decoder fails to open it) or "foreign" (no decoder)
        const char* message;
    };
    const Case cases[] = {
        { "refused between two", "0", { "good", "refused", "good" }, "msg 3 Unable to play" },
        { "no decoder between two", "0", { "good", "foreign", "good" },
            "msg 6 <p>No appropriate decoder for<br>" },
        { "refused first", "0", { "refused", "good", "good" }, "msg 3 Unable to play" },
        { "refused last", "0", { "good", "refused" }, "msg 3 Unable to play" },
        { "random order", "3", { "good", "refused", "good", "good" }, "msg 3 Unable to play" },
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headers.clear();
        // All cases share one folder, so the prefix keeps their files apart. A WAV left by an
        // earlier case would otherwise upset the check that no further file exists.
        const QString prefix = QStringLiteral("c%1-").arg(++caseNumber);
        QStringList args { "--order", c.order };
        QString failing;
        std::vector<std::vector<int16_t>> good;
        for (int i = 0; i < c.tunes.size(); ++i) {
            const QString name = prefix + QString::number(i);
            // Seeds differ between tunes, so that their samples do too: the third tune of case 1
            // gets 100 * 1 + 2 = 102.
            const uint32_t seed = 100 * caseNumber + i;
            if (c.tunes[i] == "foreign") {
                // The content is a valid test tune; only the extension, which the test decoder
                // does not list, makes it foreign.
                args << (failing = tune(name + ".xyz", 8000, 4000, seed));
                continue;
            }
            const bool refused = c.tunes[i] == "refused";
            // The length grows with the position, from 4000 frames for the first tune to 4300 for
            // a fourth. A refused tune is well formed too, but carries the flag that makes the
            // decoder's open() fail.
            args << tune(name + ".tdt", 8000, 4000 + 100 * i, seed, refused ? tdtone::kFlagOpenFails : 0);
            if (refused)
                failing = args.last();
            if (!refused)
                good.push_back(tdtone::expectedStereo(headers.back(), 0, headers.back().frames));
        }
        const QString out = prefix + "o";
        EXPECT_EQ(run(args, "wav:" + dir.filePath(out + ".wav") + ",fast"), 1);
        EXPECT_TRUE(lines.filter("msg ").isEmpty());
        ASSERT_EQ(messages().size(), 1) << errors.toStdString();
        EXPECT_TRUE(messages().first().startsWith("tunedeck-play: " + failing + ": " + c.message))
            << messages().first().toStdString();
        // Every good tune, each once and whole, in the play order (sorted for the random one).
        std::vector<std::vector<int16_t>> played;
        // Only tunes that really open the output are numbered. For good, refused, good in case 1
        // the files are c1-o.wav and c1-o-2.wav, with no gap for the refused one.
        for (int opening = 1; opening <= int(good.size()); ++opening)
            played.push_back(
                wavSamples(opening == 1 ? out + ".wav" : QStringLiteral("%1-%2.wav").arg(out).arg(opening)));
        // The random order cannot be predicted, so both sides are sorted and compared as sets of
        // whole tunes. The other cases keep their order and so test it as well.
        if (QString(c.order) == "3") {
            std::sort(played.begin(), played.end());
            std::sort(good.begin(), good.end());
        }
        EXPECT_EQ(played, good);
        // One more file would mean that a tune was played twice or that the failing one opened the
        // output.
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1-%2.wav").arg(dir.filePath(out)).arg(good.size() + 1)));
        EXPECT_EQ(lines.filter("ev 7 ").last(), "ev 7 0 0");
    }
}

TEST_F(TunedeckPlayToolTest, RefusesAnUnknownSoundOutput)
{
    const QString a = tune("a.tdt", 8000, 800, 5);
    // An unknown name, a known one without its file, and a known one in the wrong case: the value
    // is matched exactly, and nothing is played in its place.
    for (const char* audio : { "alsa", "wav", "Pulse" }) {
        SCOPED_TRACE(audio);
        EXPECT_EQ(run({ a }, audio), 2);
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(errors.trimmed(),
            QStringLiteral(
                "tunedeck-play: unknown PLATFORM_AUDIO value \"%1\" (use pulse or wav:DIR/NAME.wav[,fast])")
                .arg(audio));
    }
}

// A tune named in Shift_JIS (テスト, as a card written on the handheld holds) plays when named
// relative to the working folder as well as by its absolute path: the name is taken as bytes.
TEST_F(TunedeckPlayToolTest, PlaysATuneNamedInShiftJisByRelativeAndAbsolutePath)
{
    // Built by hand instead of with tune(), because the file name must be written as raw bytes and
    // not converted from a QString.
    tdtone::Header header;
    header.rateHz = 22050;
    header.frames = 3000;
    header.seed = 5;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("m")));
    ASSERT_TRUE(tdtone::writeFile(
        QFile::encodeName(dir.filePath("m")).toStdString() + "/\x83\x65\x83\x58\x83\x67.tdt", header));
    // QProcess hands arguments over as UTF-8, which this name is not: a shell makes it from
    // printf's octal escapes, in the folder given.
    const QString name = QStringLiteral("m/\\203e\\203X\\203g.tdt");
    // "sh" fills $0, so the folder, the tool and the name arrive as $1, $2 and $3. The cd makes
    // the relative name resolve, and exec puts the tool in the shell's place, so run() sees the
    // tool's own exit code.
    const QString script = QStringLiteral("cd \"$1\" && exec \"$2\" \"$(printf \"$3\")\"");
    for (const QString& argument : { name, dir.path() + QLatin1Char('/') + name }) {
        SCOPED_TRACE(argument.toStdString());
        const QString wav = dir.filePath("j.wav");
        // Both rounds write the same file; without this the second could pass on the samples of
        // the first.
        QFile::remove(wav);
        EXPECT_EQ(run({ "-c", script, "sh", dir.path(), tool, argument }, "wav:" + wav + ",fast", QString(),
                      QStringLiteral("/bin/sh")),
            0);
        EXPECT_EQ(messages().join('|').toStdString(), "");
        EXPECT_TRUE(lines.contains("ev 7 1 0"));
        EXPECT_EQ(wavSamples("j.wav"), tdtone::expectedStereo(header, 0, header.frames));
    }
}

TEST_F(TunedeckPlayToolTest, StopsAfterTheSecondsGiven)
{
    const QString a = tune("long.tdt", 8000, 8000 * 60, 4);
    // Without ",fast", unlike the other WAV runs, so that one second of playing ends well before
    // the 60 second tune does.
    EXPECT_EQ(run({ "--seconds", "1", a }, "wav:" + dir.filePath("s.wav")), 0);
    EXPECT_EQ(lines.first(), "ev 7 1 0");
    EXPECT_EQ(lines.last(), "ev 7 0 0");
    const std::vector<int16_t> got = wavSamples("s.wav");
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), static_cast<size_t>(2 * 8000 * 60));
    // How much is played before the stop depends on timing, so only the bounds are fixed: more
    // than nothing and fewer than 2 * 8000 * 60 = 960000 samples. Whatever was written must equal
    // the tune's beginning.
    EXPECT_EQ(got, tdtone::expectedStereo(headers[0], 0, static_cast<uint32_t>(got.size() / 2)));
}

} // namespace
