// What the sound thread writes to the device, captured by the platform's WAV output written as
// fast as it comes: MPEG-1 stereo exactly as the frame decoder gives it; MPEG-2 LSF mono doubled
// in rate by zero-stuffing and the 40-tap interpolation filter (computed here on its own, in
// direct form, from the decoder's PCM), at the source's level, the same on both channels.
#include "reader/structured/sound/SoundThread.h"
#include "tests/reader/structured/sound/SoundFixture.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace soundtest;

::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("sound_output_test"));

const std::vector<int> kTaps = { -30, -34, 44, 59, -82, -113, 153, 203, -265, -341, 434, 549, -693, -875,
    1116, 1452, -1961, -2847, 4860, 14754, 14754, 4860, -2847, -1961, 1452, 1116, -875, -693, 549, 434, -341,
    -265, 203, 153, -113, -82, 59, 44, -34, -30 };

long long clamp16(long long v)
{
    return std::clamp(v, -32768LL, 32767LL);
}

// Each source sample followed by a zero, filtered (pair sums >> 7, block >> 3, (total + 16) >> 5,
// saturated), then doubled with saturation. `clipped` counts the doubled values that saturated.
Samples interpolated(const Samples& source, int* clipped)
{
    Samples stuffed(2 * source.size(), 0);
    for (size_t i = 0; i < source.size(); ++i)
        stuffed[2 * i] = source[i];
    Samples out(stuffed.size());
    *clipped = 0;
    for (size_t n = 0; n < stuffed.size(); ++n) {
        long long block = 0;
        for (size_t k = 0; k < kTaps.size(); k += 2) {
            long long pair = 0;
            for (size_t j = k; j < k + 2; ++j)
                pair += n >= j ? static_cast<long long>(kTaps[j]) * stuffed[n - j] : 0;
            block += pair >> 7;
        }
        const long long filtered = clamp16(((block >> 3) + 16) >> 5);
        *clipped += clamp16(2 * filtered) != 2 * filtered;
        out[n] = static_cast<std::int16_t>(clamp16(2 * filtered));
    }
    return out;
}

class SoundOutputTest : public SoundBookTest {
protected:
    // Plays the entry to its end into DIR/NAME.wav and returns what was written.
    Wav play(const QByteArray& entry, const QString& name)
    {
        const QString wav = dir.filePath(name + QStringLiteral(".wav"));
        setenv("PLATFORM_AUDIO", ("wav:" + wav + ",fast").toLocal8Bit().constData(), 1);
        SoundThread sound;
        int calls = 0;
        bool onGuiThread = false;
        EXPECT_NE(sound.soundRequest(handle, entry.toStdString(),
                      [&] {
                          ++calls;
                          onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                      }),
            nullptr);
        EXPECT_EQ(sound.soundStartThread(), 0);
        while (calls == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onGuiThread);
        EXPECT_FALSE(sound.hasRequest());
        unsetenv("PLATFORM_AUDIO");
        return readWav(wav);
    }
};

TEST_F(SoundOutputTest, Mpeg1StereoIsTheDecodersPcm)
{
    const Samples reference = decoderPcm("stereo44");
    ASSERT_GT(reference.size(), 44100u * 2);
    const Wav out = play("snd/stereo44.mp3", QStringLiteral("stereo"));
    EXPECT_EQ(out.rateHz, 44100);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.bits, 16);
    ASSERT_EQ(out.samples.size(), reference.size());
    EXPECT_TRUE(out.samples == reference);
}

TEST_F(SoundOutputTest, LsfMonoIsInterpolatedToTwiceItsRateOnBothChannels)
{
    const Samples source = decoderPcm("mono22");
    ASSERT_GT(source.size(), 22050u);
    int clipped = 0;
    const Samples expected = interpolated(source, &clipped);
    // The loud square wave drives the filtered and doubled samples past full scale.
    EXPECT_GT(clipped, 0);

    const Wav out = play("snd/mono22.mp3", QStringLiteral("mono"));
    EXPECT_EQ(out.rateHz, 44100);
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.samples.size(), 2 * expected.size());
    Samples left(expected.size());
    size_t unequalChannels = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        left[i] = out.samples[2 * i];
        unequalChannels += out.samples[2 * i] != out.samples[2 * i + 1];
    }
    EXPECT_EQ(unequalChannels, 0u);
    EXPECT_TRUE(left == expected);
    // At the source's level: the loudest output sample is near the loudest input sample.
    const auto peak = [](const Samples& s) {
        int p = 0;
        for (auto v : s)
            p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    };
    EXPECT_GT(peak(left), peak(source) * 9 / 10);
}

// Without a sound device the sound still plays, unheard, to its end, and calls back.
TEST_F(SoundOutputTest, WithoutDeviceTheSoundEndsAndCallsBack)
{
    setenv("PLATFORM_AUDIO", "no-such-output", 1);
    SoundThread sound;
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", [&] { ++calls; }), nullptr);
    sound.soundStartThread();
    while (calls == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    unsetenv("PLATFORM_AUDIO");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sound.hasRequest());
}

// The sound entry that tlfwrite made from its manifest plays: half a second at 22.05 kHz, in whole
// frames of 576 samples, each sample four output samples long.
TEST_F(SoundOutputTest, ManifestSoundEntryPlays)
{
    const Wav out = play("snd/tool.mp3", QStringLiteral("tool"));
    EXPECT_EQ(out.rateHz, 44100);
    EXPECT_EQ(out.channels, 2);
    EXPECT_GE(out.samples.size(), 4u * 11025u);
    EXPECT_LE(out.samples.size(), 4u * (11025u + 3 * 576u));
}

} // namespace
