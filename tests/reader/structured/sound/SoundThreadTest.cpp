// Requests, starts and stops of the sound thread, driven through a sink that holds the thread at
// its first write until the test opens a gate (or the thread is told to stop): nothing here waits
// for time to pass except the one request that must give up.
#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/structured/sound/SoundThread.h"
#include "tests/reader/structured/sound/SoundFixture.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <mutex>
#include <thread>

namespace {

using namespace soundtest;

::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("sound_thread_test"));

// What the sinks of one test saw, and the gate they wait at.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int sinksMade = 0;
    int opens = 0;
    int writes = 0;
    int drainedCloses = 0;
    int droppedCloses = 0;
    const SoundThread* sound = nullptr;

    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }

    void waitForWrites(int n)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return writes >= n; });
    }
};

class GatedSink : public SoundSink {
public:
    explicit GatedSink(Gate& gate)
        : gate_(gate)
    {
    }

    bool open(int, int) override
    {
        std::lock_guard<std::mutex> hold(gate_.lock);
        ++gate_.opens;
        return true;
    }

    void write(const std::int16_t*, int) override
    {
        std::unique_lock<std::mutex> hold(gate_.lock);
        ++gate_.writes;
        gate_.changed.notify_all();
        // The stop flag is not signalled through the gate's condition: look at it now and then.
        while (!gate_.open && !gate_.sound->stopRequested())
            gate_.changed.wait_for(hold, std::chrono::milliseconds(1));
    }

    void close(bool drain) override
    {
        std::lock_guard<std::mutex> hold(gate_.lock);
        ++(drain ? gate_.drainedCloses : gate_.droppedCloses);
    }

private:
    Gate& gate_;
};

class SoundThreadTest : public SoundBookTest {
protected:
    SoundThreadTest()
        : sound(readContainerEntryGuarded, [this] {
            std::lock_guard<std::mutex> hold(gate.lock);
            ++gate.sinksMade;
            return std::make_unique<GatedSink>(gate);
        })
    {
        gate.sound = &sound;
    }

    std::function<void()> counter(int& calls)
    {
        return [&calls] { ++calls; };
    }

    // Runs what the sound thread queued for this thread once it has ended.
    void settle()
    {
        while (sound.isRunning())
            std::this_thread::yield();
        QCoreApplication::sendPostedEvents();
    }

    Gate gate;
    SoundThread sound;
};

TEST_F(SoundThreadTest, SoundEndingByItselfCallsBackOnceWithTheDeviceDrained)
{
    int calls = 0;
    gate.release();
    ASSERT_NE(sound.soundRequest(handle, "snd/stereo44.mp3", counter(calls)), nullptr);
    sound.soundStartThread();
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sound.hasRequest());
    EXPECT_EQ(gate.opens, 1);
    EXPECT_EQ(gate.drainedCloses, 1);
    EXPECT_EQ(gate.droppedCloses, 0);
    EXPECT_GT(gate.writes, 40);
}

TEST_F(SoundThreadTest, StopCallsNothingAndReturnsWithTheRequestFreed)
{
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(calls)), nullptr);
    sound.soundStartThread();
    gate.waitForWrites(1);
    sound.soundStopThread();
    EXPECT_FALSE(sound.hasRequest());
    EXPECT_FALSE(sound.isRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gate.writes, 1);
    EXPECT_EQ(gate.droppedCloses, 1);
    EXPECT_EQ(gate.drainedCloses, 0);
}

// The sound ended on its own, but its completion was still queued when the GUI thread stopped
// the sound: the stop wins.
TEST_F(SoundThreadTest, StopWhileTheCompletionIsQueuedCallsNothing)
{
    int calls = 0;
    gate.release();
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(calls)), nullptr);
    sound.soundStartThread();
    while (sound.isRunning())
        std::this_thread::yield();
    sound.soundStopThread();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundThreadTest, StartWhileRunningStartsNoSecondThread)
{
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(calls)), nullptr);
    sound.soundStartThread();
    gate.waitForWrites(1);
    sound.soundStartThread();
    gate.release();
    settle();
    EXPECT_EQ(gate.sinksMade, 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundThreadTest, RequestWhileAnotherPlaysOnIsDroppedAfterTheWait)
{
    int first = 0;
    int second = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(first)), nullptr);
    sound.soundStartThread();
    gate.waitForWrites(1);
    EXPECT_EQ(sound.soundRequest(handle, "snd/stereo44.mp3", counter(second)), nullptr);
    // The playing sound is untouched by the refused request.
    EXPECT_TRUE(sound.isRunning());
    gate.release();
    settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// The request made while the earlier sound ends is taken once that sound has freed its own.
TEST_F(SoundThreadTest, RequestWhileAnotherEndsIsTakenAfterIt)
{
    int first = 0;
    int second = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(first)), nullptr);
    sound.soundStartThread();
    gate.waitForWrites(1);
    std::thread opener([this] { gate.release(); });
    const SoundRequest* next = sound.soundRequest(handle, "snd/stereo44.mp3", counter(second));
    opener.join();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(sound.isRunning());
    EXPECT_EQ(next->entryName, "snd/stereo44.mp3");
    EXPECT_EQ(next->offset, 0u);
    sound.soundStartThread();
    settle();
    // The first sound's completion was overtaken by the new request; the second's runs.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(gate.sinksMade, 2);
}

// A request whose thread never started is freed by a stop, so the next request is taken at once
// instead of waiting for a sound that will never end.
TEST_F(SoundThreadTest, StopWithoutThreadFreesTheRequest)
{
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", counter(calls)), nullptr);
    sound.soundStopThread();
    EXPECT_FALSE(sound.hasRequest());
    const SoundRequest* next = sound.soundRequest(handle, "snd/stereo44.mp3", counter(calls));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(sound.stopRequested());
    gate.release();
    sound.soundStartThread();
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundThreadTest, EntriesWithoutSoundEndAtOnceAndCallBack)
{
    for (const char* entry : { "snd/text.mp3", "snd/empty.mp3", "snd/missing.mp3" }) {
        int calls = 0;
        ASSERT_NE(sound.soundRequest(handle, entry, counter(calls)), nullptr) << entry;
        sound.soundStartThread();
        settle();
        EXPECT_EQ(calls, 1) << entry;
    }
    EXPECT_EQ(gate.sinksMade, 0);
    EXPECT_EQ(gate.writes, 0);
}

TEST_F(SoundThreadTest, EntryNameOverLimitIsRefused)
{
    EXPECT_EQ(sound.soundRequest(handle, std::string(256, 'a'), {}), nullptr);
    EXPECT_NE(sound.soundRequest(handle, std::string(255, 'a'), {}), nullptr);
}

// A sink that keeps what it is given.
class KeepingSink : public SoundSink {
public:
    explicit KeepingSink(Samples& kept)
        : kept_(kept)
    {
    }
    bool open(int, int) override { return true; }
    void write(const std::int16_t* samples, int count) override
    {
        kept_.insert(kept_.end(), samples, samples + count);
    }
    void close(bool) override { }

private:
    Samples& kept_;
};

// Warnings of the sound thread's logging category, kept by the message handler.
QStringList soundWarnings;
QtMessageHandler previousHandler = nullptr;

void keepSoundWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "lumen.reader.sound") == 0)
        soundWarnings << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

// Plays `bytes` as the entry "snd/damaged.mp3" on this thread; returns what reached the sink.
Samples playBytes(const QByteArray& bytes)
{
    Samples kept;
    SoundThread sound(
        [&bytes](std::intptr_t, const char*, std::uint32_t offset, std::uint32_t length, std::uint32_t* count,
            void* buffer) {
            const qsizetype from = std::min<qsizetype>(offset, bytes.size());
            const qsizetype n = std::min<qsizetype>(length, bytes.size() - from);
            std::memcpy(buffer, bytes.constData() + from, static_cast<size_t>(n));
            *count = static_cast<std::uint32_t>(n);
            return 0;
        },
        [&kept] { return std::make_unique<KeepingSink>(kept); });
    EXPECT_NE(sound.soundRequest(0, "snd/damaged.mp3", {}), nullptr);
    sound.soundThreadMain();
    return kept;
}

int peakOf(const Samples& samples)
{
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// A book's sound with a damaged frame (side information overwritten) shares the player's frame
// decoder: the frame plays as silence in its place, never as a burst, and the damage is one
// warning in the log for the whole sound, never a message per frame.
TEST(SoundThreadDamage, ADamagedFramePlaysAsSilenceAndIsLoggedOnce)
{
    QFile file(QStringLiteral(LUMEN_SOUND_BOOK_DIR "/stereo44.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray clean = file.readAll();
    // MPEG-1 at 128 kbit/s and 44.1 kHz: frames of 417 bytes and the padding bit. The side
    // information of the middle one (32 bytes behind its 4 header bytes) is overwritten.
    std::vector<int> frames;
    for (int at = 0; at + 4 <= clean.size() && clean.mid(at, 2) == "\xff\xfb";) {
        ASSERT_EQ(std::uint8_t(clean[at + 2]) >> 4, 9) << at;
        frames.push_back(at);
        at += 417 + ((clean[at + 2] >> 1) & 1);
    }
    ASSERT_GT(frames.size(), 40u);
    const int middle = frames[frames.size() / 2];
    QByteArray damaged = clean;
    for (int i = 0; i < 32; ++i)
        damaged[middle + 4 + i] = char(0x9b * (i + 1));
    previousHandler = qInstallMessageHandler(keepSoundWarnings);
    soundWarnings.clear();
    const Samples fromClean = playBytes(clean);
    EXPECT_TRUE(soundWarnings.isEmpty()) << soundWarnings.join('\n').toStdString();
    const Samples fromDamaged = playBytes(damaged);
    qInstallMessageHandler(previousHandler);
    ASSERT_GT(fromClean.size(), 0u);
    EXPECT_EQ(fromDamaged.size(), fromClean.size());
    // The seam's filter transients stay within a tenth of the sound (undamped, the frame
    // decoded as full-scale noise).
    EXPECT_LE(peakOf(fromDamaged), peakOf(fromClean) * 11 / 10);
    ASSERT_EQ(soundWarnings.size(), 1);
    EXPECT_TRUE(soundWarnings[0].contains(QLatin1String("snd/damaged.mp3: 1 damaged frame(s)")))
        << soundWarnings[0].toStdString();
}

} // namespace
