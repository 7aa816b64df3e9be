// The playback engine through the WAV backend: exact PCM across tunes, pause and resume, the
// seek phase, failures with their messages, and stops that must return.
#include "tests/support/player/EngineFixture.h"

#include "platform/AudioBackend.h"
#include "platform/AudioOutput.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayerTypes.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace {

using enginetest::EngineTest;
using tdtone::Header;

std::vector<int16_t> expected(const Header& h, uint32_t first, uint32_t count)
{
    return tdtone::expectedStereo(h, first, count);
}

std::vector<int16_t> concat(std::vector<int16_t> a, const std::vector<int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Header tone(uint32_t rateHz, uint32_t frames, uint32_t seed, int channels = 2)
{
    Header h;
    h.rateHz = rateHz;
    h.frames = frames;
    h.seed = seed;
    h.channels = channels;
    return h;
}

TEST_F(EngineTest, TwoTunesInARowGiveTheDecodersExactPcm)
{
    // Lengths that end mid-pass, rates that differ, one mono tune.
    const Header a = tone(44100, 57331, 1);
    const Header b = tone(22050, 30001, 2, 1);
    play({ makeTune("a.tdt", a), makeTune("b.tdt", b) });
    EXPECT_EQ(state(), PlayStatePlaying);
    runUntil([&] { return stopped(); });

    int rateA = 0;
    int rateB = 0;
    EXPECT_EQ(enginetest::wavSamples(wavFile(1), &rateA), expected(a, 0, a.frames));
    EXPECT_EQ(enginetest::wavSamples(wavFile(2), &rateB), expected(b, 0, b.frames));
    EXPECT_EQ(rateA, 44100);
    EXPECT_EQ(rateB, 22050);
    EXPECT_FALSE(QFile::exists(wavFile(3)));
    EXPECT_TRUE(shownMessages().empty());

    // Play state 1, the tune changes, and at the end of the queue state 0 with the queue on its
    // first entry again.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().id, EvPlayState);
    EXPECT_EQ(events.front().value, PlayStatePlaying);
    EXPECT_EQ(countEvents(EvPlayState, PlayStateStopped), 1);
    EXPECT_EQ(events.back().id, EvTuneChanged);
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 0);
    int tuneChanges = 0;
    for (const enginetest::Event& e : events)
        tuneChanges += e.id == EvTuneChanged;
    EXPECT_EQ(tuneChanges, 3); // start, second tune, back to the first
}

TEST_F(EngineTest, PauseAndResumeLoseNothing)
{
    useWav(false); // real time, so that the pauses fall inside the tune
    const Header a = tone(32000, 48000, 3); // 1.5 s
    play({ makeTune("a.tdt", a) });
    for (long long at : { 8000LL, 24000LL }) {
        runUntil([&] { return engine->samplesPlayed() >= at || stopped(); });
        ASSERT_EQ(state(), PlayStatePlaying);
        engine->control(CmdPlayPause);
        EXPECT_EQ(state(), PlayStatePaused);
        EXPECT_TRUE(engine->isPaused());
        const long long held = engine->samplesPlayed();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(engine->samplesPlayed(), held);
        engine->control(CmdPlayPause);
        EXPECT_EQ(state(), PlayStatePlaying);
    }
    runUntil([&] { return stopped(); });
    EXPECT_EQ(enginetest::wavSamples(wavFile(1)), expected(a, 0, a.frames));
}

TEST_F(EngineTest, SeekStepsGrowAndEndSeekPlaysFromThere)
{
    useWav(false);
    constexpr int kRate = 32000;
    const Header a = tone(kRate, 100 * kRate, 4, 1); // 100 s
    play({ makeTune("a.tdt", a) });
    runUntil([&] { return engine->samplesPlayed() > 0 || stopped(); });
    ASSERT_EQ(state(), PlayStatePlaying);

    engine->control(CmdFastForward);
    ASSERT_TRUE(engine->isSeeking());
    EXPECT_EQ(engine->maxSeekStepMs(), 10000);
    const long long before = engine->samplesPlayed(); // the pause holds the thread from here on
    struct Step {
        int command, position, stepAfterMs;
    };
    static const Step steps[] = {
        { CmdFastForward, 0, 6328 }, // the first step (5000 ms) ran above
        { CmdFastForward, 0, 7119 },
        { CmdFastForward, 0, 8008 },
        { CmdRewind, 0, 9009 },
    };
    int position = engine->seekPosition(); // five seconds after where the tune was
    EXPECT_EQ(global->playQueue()->elapsed, position);
    EXPECT_GE(position, 5);
    int stepMs = 5625;
    for (const Step& s : steps) {
        position += (s.command == CmdFastForward ? 1 : -1) * (stepMs / 1000);
        engine->control(s.command);
        EXPECT_EQ(engine->seekPosition(), position);
        EXPECT_EQ(engine->seekStepMs(), s.stepAfterMs);
        EXPECT_EQ(global->playQueue()->elapsed, position);
        stepMs = s.stepAfterMs;
    }
    engine->control(CmdSeek, -5);
    EXPECT_EQ(engine->seekPosition(), 0);
    engine->control(CmdSeek, 1000);
    EXPECT_EQ(engine->seekPosition(), 100);
    engine->control(CmdSeek, 40);
    EXPECT_EQ(state(), PlayStatePlaying);
    EXPECT_TRUE(engine->isPaused());

    engine->control(CmdEndSeek);
    EXPECT_FALSE(engine->isSeeking());
    EXPECT_FALSE(engine->isPaused());
    EXPECT_EQ(global->playQueue()->elapsed, 40);
    runUntil([&] { return engine->samplesPlayed() >= 40 * kRate + 3000 || stopped(); });
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());

    // Everything before the seek, then the tune from 40 s on, nothing lost or repeated.
    const std::vector<int16_t> got = enginetest::wavSamples(wavFile(1));
    ASSERT_GT(got.size(), static_cast<size_t>(before) * 2);
    const std::vector<int16_t> want = concat(expected(a, 0, static_cast<uint32_t>(before)),
        expected(a, 40 * kRate, static_cast<uint32_t>(got.size() / 2 - before)));
    EXPECT_EQ(got, want);
}

// A seek that begins after the decoder gave its last samples, before the tick has moved on to
// the next tune, plays the tune from where the seek ended instead of skipping it.
TEST_F(EngineTest, ASeekJustAfterTheEndOfATunePlaysFromThere)
{
    const Header a = tone(8000, 3 * 8000, 6);
    play({ makeTune("a.tdt", a) });
    // No event loop runs while this waits, so no tick can move on meanwhile.
    for (int i = 0; i < 60000 && engine->isDecoderOpen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(engine->isDecoderOpen()) << "the tune never ended";
    engine->control(CmdSeek, 1);
    engine->control(CmdEndSeek);
    EXPECT_TRUE(engine->isDecoderOpen());
    runUntil([&] { return stopped(); });
    EXPECT_EQ(
        enginetest::wavSamples(wavFile(1)), concat(expected(a, 0, a.frames), expected(a, 8000, 2 * 8000)));
    EXPECT_FALSE(QFile::exists(wavFile(2)));
}

TEST_F(EngineTest, EndSeekWhileStoppedStartsThereOnPlay)
{
    const Header a = tone(8000, 20 * 8000, 5);
    browser.files = { makeTune("a.tdt", a) };
    ASSERT_TRUE(global->playQueue()->files.isEmpty());
    global->playQueue()->files = browser.files;
    ASSERT_TRUE(global->playQueue()->setStartIndex(0));
    engine->control(CmdSeek, 12);
    engine->control(CmdEndSeek);
    EXPECT_TRUE(stopped());
    engine->control(CmdPlayPause);
    EXPECT_EQ(state(), PlayStatePlaying);
    runUntil([&] { return stopped(); });
    EXPECT_EQ(enginetest::wavSamples(wavFile(1)), expected(a, 12 * 8000, 8 * 8000));
}

TEST_F(EngineTest, FailuresShowTheirMessageAndStayStopped)
{
    struct Case {
        const char* name;
        Header header;
        const char* file;
        const char* audio; // PLATFORM_AUDIO, null for the fixture's WAV file
        int message;
    };
    Header failing = tone(8000, 800, 6);
    failing.flags = tdtone::kFlagOpenFails;
    const Case cases[] = {
        { "no decoder", tone(8000, 800, 6), "tune.xyz", nullptr, DlgError::NoDecoder },
        { "decoder refuses", failing, "bad.tdt", nullptr, DlgError::UnableToPlay },
        { "no sound service", tone(8000, 800, 6), "a.tdt", "pulse", DlgError::UnableToOpenAudio },
        { "unknown sound output", tone(8000, 800, 6), "u.tdt", "alsa", DlgError::UnableToOpenAudio },
        { "no sampling rate", tone(0, 800, 6), "zero.tdt", nullptr, DlgError::UnableToOpenAudio },
        { "file gone", tone(8000, 800, 6), "gone.tdt", nullptr, DlgError::UnableToFind },
    };
    const QString deadSocket = "unix:" + dir.filePath("no-such-socket");
    setenv("PULSE_SERVER", deadSocket.toLocal8Bit().constData(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DlgError::clearShownLog();
        events.clear();
        useWav(true);
        if (c.audio)
            setenv("PLATFORM_AUDIO", c.audio, 1);
        const QString path = makeTune(c.file, c.header);
        if (c.message == DlgError::UnableToFind)
            QFile::remove(path);
        play({ path });
        EXPECT_EQ(shownMessages(), std::vector<int> { c.message });
        EXPECT_TRUE(stopped());
        EXPECT_EQ(countEvents(EvPlayState, PlayStatePlaying), 0);
        EXPECT_FALSE(engine->isDecoderOpen());
        if (c.message == DlgError::NoDecoder || c.message == DlgError::UnableToFind) {
            ASSERT_EQ(DlgError::shownLog().size(), 1);
            EXPECT_EQ(DlgError::shownLog().front().argument, path);
        }
    }
    unsetenv("PULSE_SERVER");
}

// Playing from a playlist saves it first; a save that fails tells the user with message 16 and
// the playlist's path (the old file is kept), and the tune still plays.
TEST_F(EngineTest, PlaylistThatCannotBeSavedIsReportedAndPlayGoesOn)
{
    const QString playlist = dir.filePath("cannot-save.m3u");
    ASSERT_TRUE(QDir().mkpath(playlist)); // a folder where the file should be
    global->listMode = ListModePlaylist;
    global->currentPlaylist = playlist;
    const QString path = makeTune("p.tdt", tone(8000, 800, 6));
    global->currentPlaylistFiles = QStringList { path };
    global->libraryServices().setPlaylistModified(true);
    DlgError::clearShownLog();
    play({ path });
    ASSERT_EQ(shownMessages(), std::vector<int> { DlgError::UnableToSave });
    EXPECT_EQ(DlgError::shownLog().front().argument, playlist);
    EXPECT_TRUE(global->libraryServices().isPlaylistModified()); // still to be saved
    EXPECT_EQ(countEvents(EvPlayState, PlayStatePlaying), 1);
    runUntil([&] { return stopped(); });
    global->libraryServices().setPlaylistModified(false);
}

// The rows of a playlist are moved and removed in the list; playing from it saves the rows as
// shown, not the list as it was before those edits.
TEST_F(EngineTest, PlayingFromAPlaylistSavesItsRowsAsShown)
{
    const QString playlist = dir.filePath("shown.m3u");
    global->isDelayedLoadPending = false; // the list is loaded
    global->listMode = ListModePlaylist;
    global->currentPlaylist = playlist;
    const QString a = makeTune("a.tdt", tone(8000, 800, 8));
    const QString b = makeTune("b.tdt", tone(8000, 800, 9));
    const QString removed = makeTune("c.tdt", tone(8000, 800, 10));
    global->currentPlaylistFiles = QStringList { a, removed, b };
    global->libraryServices().setPlaylistModified(true);
    play({ b, a });
    EXPECT_EQ(global->currentPlaylistFiles, (QStringList { b, a }));
    EXPECT_FALSE(global->libraryServices().isPlaylistModified());
    QStringList onDisk;
    ASSERT_TRUE(global->libraryServices().readPlaylistFile(playlist, onDisk));
    EXPECT_EQ(onDisk, (QStringList { b, a }));
    runUntil([&] { return stopped(); });
}

TEST_F(EngineTest, StopsReturnDuringAPauseAndWithFullBuffers)
{
    useWav(false);
    const Header a = tone(32000, 60 * 32000, 7);
    const QString path = makeTune("a.tdt", a);

    // Paused, with the reader's buffers full behind the decoder.
    play({ path });
    runUntil([&] { return engine->samplesPlayed() > 1000 || stopped(); });
    engine->control(CmdPlayPause);
    runUntil([&] { return global->fileReader()->filledBuffer(FileReader::BufferFree) < 0; });
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(global->playQueue()->elapsed, 0);

    // Playing, buffers full, device full.
    play({ path });
    runUntil([&] { return global->fileReader()->filledBuffer(FileReader::BufferFree) < 0; });
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());

    // Playing, then the engine goes away with the tune open.
    play({ path });
    runUntil([&] { return engine->samplesPlayed() > 1000 || stopped(); });
    engine.reset();
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(EngineTest, StepsBetweenTunes)
{
    const Header a = tone(32000, 32000 * 30, 8);
    const Header b = tone(32000, 32000 * 30, 9);
    const QStringList files = { makeTune("a.tdt", a), makeTune("b.tdt", b) };
    useWav(false);

    // Next while paused: the next tune, stopped.
    play(files);
    engine->control(CmdPlayPause);
    engine->control(CmdNext);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 1);

    // Previous within the first seconds goes back a tune and keeps playing.
    engine->control(CmdPlayPause);
    EXPECT_EQ(state(), PlayStatePlaying);
    engine->control(CmdPrevious);
    EXPECT_EQ(state(), PlayStatePlaying);
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 0);

    // Previous later in a tune restarts it.
    global->playQueue()->elapsed = 3;
    engine->control(CmdPrevious);
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 0);
    EXPECT_EQ(state(), PlayStatePlaying);

    // Next on the last tune stops on the first one.
    engine->control(CmdNext);
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 1);
    events.clear();
    engine->control(CmdNext);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(global->playQueue()->rawCurrentIndex(), 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().id, EvTuneChanged);
}

TEST_F(EngineTest, VolumeAndMuteReachTheOutput)
{
    const Header a = tone(8000, 4000, 10);
    events.clear();
    engine->control(CmdVolumeDown);
    engine->control(CmdVolumeDown);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, EvVolume);
    EXPECT_EQ(events[1].value, 90);
    engine->control(CmdVolumeUp);
    engine->control(CmdVolumeUp);
    engine->control(CmdVolumeUp); // already at 100: no event
    EXPECT_EQ(events.size(), 4u);
    engine->control(CmdMute);
    play({ makeTune("a.tdt", a) });
    runUntil([&] { return stopped(); });
    const std::vector<int16_t> got = enginetest::wavSamples(wavFile(1));
    EXPECT_EQ(got, std::vector<int16_t>(a.frames * 2, 0));
    engine->control(CmdMute);
    engine->control(99); // unknown: only a trace line
    EXPECT_TRUE(stopped());
}

// What the engine asked of a test's sound device.
struct DeviceLog {
    std::atomic<int> bytesTaken { 0 };
    std::atomic<int> askedWhenFull { 0 }; // room asked for while there was none
    std::atomic<int> askedForQueue { 0 }; // how long the queue plays, asked at the end of a tune
    std::atomic<int> overruns { 0 }; // writes beyond the room, which would have blocked for ever
    std::atomic<int> drains { 0 };
};

// A device that takes one buffer of sound and then plays nothing, ever: room never comes back and
// a drain would never return.
class StalledDevice final : public AudioBackend {
public:
    StalledDevice(std::shared_ptr<DeviceLog> log, const AudioFormat& format)
        : log_(std::move(log))
        , bufferBytes_(format.bufferBytes)
    {
    }
    bool reformat(const AudioFormat& format) override
    {
        bufferBytes_ = format.bufferBytes;
        return true;
    }
    int freeBytes() override
    {
        const int room = std::max(0, bufferBytes_ - taken_);
        if (room < VxAudioOut::kWriteChunkBytes)
            ++log_->askedWhenFull;
        return room;
    }
    long long queuedMicroseconds() override
    {
        ++log_->askedForQueue;
        return 3600LL * 1000000; // an hour: only a stop ends the wait
    }
    bool write(const void*, int bytes) override
    {
        if (taken_ + bytes > bufferBytes_) {
            ++log_->overruns;
            return false;
        }
        taken_ += bytes;
        log_->bytesTaken += bytes;
        return true;
    }
    void drain() override { ++log_->drains; }
    bool close() override { return true; }

private:
    std::shared_ptr<DeviceLog> log_;
    int bufferBytes_;
    int taken_ = 0;
};

// Pausing, seeking and stopping take effect while the audio thread waits for a device that never
// makes room; any of them waiting for the device would hang here. So does a stop while the end of
// a tune is still to be played out.
TEST_F(EngineTest, PauseSeekAndStopTakeEffectWhileTheDeviceIsFull)
{
    auto log = std::make_shared<DeviceLog>();
    setAudioBackendFactory(
        [log](const AudioFormat& format) { return std::make_unique<StalledDevice>(log, format); });
    struct Restore {
        ~Restore() { setAudioBackendFactory({}); }
    } restore;
    const QString longTune = makeTune("long.tdt", tone(44100, 60 * 44100, 15)); // far beyond the buffer
    play({ longTune });
    ASSERT_EQ(state(), PlayStatePlaying);
    runUntil([&] { return log->askedWhenFull >= 1; });
    const int taken = log->bytesTaken;

    engine->control(CmdPlayPause);
    EXPECT_EQ(state(), PlayStatePaused);
    engine->control(CmdPlayPause);
    EXPECT_EQ(state(), PlayStatePlaying);
    engine->control(CmdSeek, 30);
    EXPECT_TRUE(engine->isPaused());
    engine->control(CmdEndSeek);
    EXPECT_FALSE(engine->isSeeking());
    EXPECT_EQ(global->playQueue()->elapsed, 30);
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(log->bytesTaken, taken);
    EXPECT_EQ(log->overruns, 0);
    EXPECT_EQ(log->drains, 0);

    // A tune that fits the buffer: its end is written, then the engine waits for the device to
    // play it out, and a stop cuts that wait short without a drain.
    play({ makeTune("short.tdt", tone(8000, 8000, 16)) });
    runUntil([&] { return log->askedForQueue >= 1; });
    EXPECT_TRUE(engine->isDecoderOpen());
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());
    EXPECT_FALSE(engine->isDecoderOpen());
    EXPECT_EQ(log->drains, 0);
    EXPECT_EQ(log->overruns, 0);
    EXPECT_TRUE(shownMessages().empty());
}

// The WAV device at real-time pace, with the engine's questions for room counted.
class CountingDevice final : public AudioBackend {
public:
    CountingDevice(std::unique_ptr<AudioBackend> device, std::shared_ptr<DeviceLog> log)
        : device_(std::move(device))
        , log_(std::move(log))
    {
    }
    bool reformat(const AudioFormat& format) override { return device_->reformat(format); }
    int freeBytes() override
    {
        const int room = device_->freeBytes();
        if (room < VxAudioOut::kWriteChunkBytes)
            ++log_->askedWhenFull;
        return room;
    }
    long long queuedMicroseconds() override { return device_->queuedMicroseconds(); }
    bool write(const void* data, int bytes) override
    {
        log_->bytesTaken += bytes;
        return device_->write(data, bytes);
    }
    void drain() override { device_->drain(); }
    bool close() override { return device_->close(); }

private:
    std::unique_ptr<AudioBackend> device_;
    std::shared_ptr<DeviceLog> log_;
};

// The sound thread sleeps until the device has a period of room instead of asking it again and
// again: it finds the device full about once a period, however fast or loaded the machine.
TEST_F(EngineTest, TheSoundThreadFindsTheDeviceFullAboutOnceAPeriod)
{
    auto log = std::make_shared<DeviceLog>();
    const std::string path = dir.filePath("counted.wav").toStdString();
    setAudioBackendFactory([log, path](const AudioFormat& format) {
        return std::make_unique<CountingDevice>(openWavBackend(format, path, false), log);
    });
    struct Restore {
        ~Restore() { setAudioBackendFactory({}); }
    } restore;
    const Header a = tone(44100, 2 * 44100, 17);
    play({ makeTune("a.tdt", a) });
    runUntil([&] { return stopped(); });
    EXPECT_EQ(enginetest::wavSamples(dir.filePath("counted.wav")), expected(a, 0, a.frames));

    // What did not fit into the first buffer (3 periods of 32768 bytes) waited period by period.
    const int periods = (log->bytesTaken - 3 * 32768) / 32768 + 1;
    EXPECT_GE(log->askedWhenFull, 1);
    EXPECT_LE(log->askedWhenFull, 2 * periods + 2) << periods << " periods";
}

} // namespace

TEST_F(EngineTest, SmartplayTimeLimitFadesOutThenMovesOn)
{
    useWav(false);
    long long fakeNow = 1000000;
    global->smartPlay.setClock([&] { return fakeNow; }, [] { return 0; });
    global->smartPlay.setLimitType(SmartplayLimitMinutes);
    global->smartPlay.setLimitNum(100); // seconds from the start
    global->playOrderMode = PlayOrderSmartplay;
    const QStringList files
        = { makeTune("a.tdt", tone(32000, 32000 * 30, 12)), makeTune("b.tdt", tone(32000, 32000 * 30, 13)) };
    play(files);
    ASSERT_EQ(state(), PlayStatePlaying);
    events.clear();
    fakeNow += 200; // the limit has passed
    runUntil([&] { return engine->isFading() || stopped(); });
    ASSERT_TRUE(engine->isFading());
    engine->control(CmdVolumeUp); // ignored while fading
    engine->control(CmdVolumeDown);
    runUntil([&] { return !engine->isFading(); });

    // One step down a tick until silence, then the saved volume back for what comes next.
    std::vector<int> volumes;
    for (const enginetest::Event& e : events)
        if (e.id == EvVolume)
            volumes.push_back(e.value);
    std::vector<int> expectedVolumes;
    for (int v = 95; v >= 0; v -= 5)
        expectedVolumes.push_back(v);
    expectedVolumes.push_back(100);
    EXPECT_EQ(volumes, expectedVolumes);
    int left = 0;
    int right = 0;
    engine->audioDevice()->getVolume(left, right);
    EXPECT_EQ(left, 100);
    engine->control(CmdStop);
    EXPECT_TRUE(stopped());
}

TEST_F(EngineTest, StopRestartsTheSmartplayCountersUnlessATuneLimitTookItsLastFile)
{
    struct Case {
        const char* name;
        int limitType;
        int limitNum;
        bool hasLastFile;
        int tunesStarted; // each of 100 s
        bool lastFileTaken; // the queue has chosen the last file as the next tune
        bool restarts;
    };
    const Case cases[] = {
        { "tune limit, last file taken", SmartplayLimitTunes, 3, true, 2, true, false },
        { "tune limit, last file not yet due", SmartplayLimitTunes, 3, true, 1, false, true },
        { "tune limit used up, no last file", SmartplayLimitTunes, 3, false, 3, false, true },
        { "minutes limit, last file taken", SmartplayLimitMinutes, 600, true, 1, true, true },
    };
    global->playOrderMode = PlayOrderSmartplay;
    const QString last = makeTune("last.tdt", tone(8000, 800, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPlayState& smart = global->smartPlay;
        smart.setLimitType(c.limitType);
        smart.setLimitNum(c.limitNum);
        smart.setLastFile(c.hasLastFile ? last : QString(), QStringLiteral("last"), 100);
        smart.start();
        for (int i = 0; i < c.tunesStarted; ++i)
            smart.countPlayed(100);
        if (c.lastFileTaken) {
            if (c.limitType != SmartplayLimitTunes) {
                // A time limit takes its last file once its time has come.
                smart.setClock([] { return 2000000000LL; }, [] { return 0; });
                ASSERT_TRUE(smart.isLastFileTime());
            }
            ASSERT_TRUE(smart.isLastFileDue());
        }
        ASSERT_EQ(smart.isLastFileTaken(), c.lastFileTaken);
        const int playedBefore = smart.playedCount();
        ASSERT_GT(playedBefore, 0);

        engine->control(CmdStop);
        EXPECT_EQ(smart.playedCount(), c.restarts ? 0 : playedBefore);
        EXPECT_EQ(smart.isLastFileTaken(), c.lastFileTaken && !c.restarts);
        smart.setClock({}, {});
    }
}

TEST_F(EngineTest, ReadFailureStopsWithMessage3Once)
{
    useWav(false);
    play({ makeTune("a.tdt", tone(32000, 32000 * 30, 14)) });
    ASSERT_EQ(state(), PlayStatePlaying);
    // The storage fails under the decoder: the reader's file becomes one that cannot be read.
    QFile failing(QStringLiteral("/proc/self/mem"));
    ASSERT_TRUE(global->fileReader()->start(&failing));
    runUntil([&] { return stopped(); });
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(shownMessages(), std::vector<int> { DlgError::UnableToPlay });
    EXPECT_FALSE(engine->isDecoderOpen());
}
