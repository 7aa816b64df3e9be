// Real sound: a private sound daemon with a null sink is started for the test, a sound entry of
// a book is played by the sound thread through the platform's sound-service output, and the
// sink's monitor is recorded with parec. The recording must hold the sound's frames (counted,
// not timed).
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/sound/SoundThread.h"
#include "tests/reader/structured/sound/SoundFixture.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"
#include "tests/support/sound/PrivateSoundDaemon.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace soundtest;
using soundtest_support::PrivateSoundDaemon;

::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("sound_pulse_e2e_test"));

class SoundPulseTest : public SoundBookTest {
protected:
    void SetUp() override
    {
        SoundBookTest::SetUp();
        ASSERT_TRUE(PrivateSoundDaemon::available()) << "pulseaudio and parec are needed";
        QString error;
        ASSERT_TRUE(sink.start(dir.filePath(QStringLiteral("pulse")), &error)) << error.toStdString();
    }

    void TearDown() override
    {
        sink.stop();
        SoundBookTest::TearDown();
    }

    PrivateSoundDaemon sink;
};

TEST_F(SoundPulseTest, BookSoundComesOutOfTheSink)
{
    // An LSF sound: every decoded sample becomes two frames at 44.1 kHz.
    const long long frames = static_cast<long long>(decoderPcm("mono22").size()) * 2;
    ASSERT_GT(frames, 44100);
    SoundThread sound;
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", [&] { ++calls; }), nullptr);
    sound.soundStartThread();
    while (calls == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The completion comes after the output was drained; the recorder may still lag a little.
    const long long recorded = sink.awaitSoundingFrames(frames);
    std::printf("recorded %lld sounding frames of %lld\n", recorded, frames);
    EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
}

TEST_F(SoundPulseTest, AnimationSoundOfABookComesOutOfTheSink)
{
    const long long frames = static_cast<long long>(decoderPcm("mono22").size()) * 2;
    SoundThread sound;
    EngineAnimationHost host(
        [this] { return static_cast<std::intptr_t>(handle); }, [&sound]() -> SoundThread& { return sound; });
    FlipAnimations animations(host);
    ASSERT_EQ(animations.load("anim/tone.anim", nullptr, "1", nullptr), 2);
    // Drawn on the page, the animation starts at once and its sound with it.
    animations.placed(animations.currentSlot(), 0, 0);
    ASSERT_TRUE(animations.soundRequested());
    while (animations.soundRequested())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const long long recorded = sink.awaitSoundingFrames(frames);
    std::printf("animation: recorded %lld sounding frames of %lld\n", recorded, frames);
    EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
    // Its one pass ended with the sound: not requested again.
    EXPECT_EQ(animations.slot(animations.currentSlot()).state, kSoundNone);
}

} // namespace
