#include "reader/structured/sound/SoundFrameShaper.h"

#include "reader/dsp/filters/FirFilter16s.h"
#include "reader/dsp/SampleFill16s.h"

#include <algorithm>

const std::array<std::int16_t, SoundFrameShaper::kTapCount> SoundFrameShaper::kInterpolationTaps
    = { -30, -34, 44, 59, -82, -113, 153, 203, -265, -341, 434, 549, -693, -875, 1116, 1452, -1961, -2847,
          4860, 14754, 14754, 4860, -2847, -1961, 1452, 1116, -875, -693, 549, 434, -341, -265, 203, 153,
          -113, -82, 59, 44, -34, -30 };

int SoundFrameShaper::deviceRate(const MP3DecoderState& state)
{
    static constexpr int kRates[3] = { 44100, 48000, 32000 };
    const int index = state.header.samplingIndex;
    return index >= 0 && index < 3 ? kRates[index] : kRates[0];
}

int SoundFrameShaper::shape(std::int16_t* pcm, const MP3DecoderState& state)
{
    int n = std::clamp(state.pcmCount, 0, kMP3MaxPcmPerFrame);
    if (n == 0)
        return 0;
    const int channels = state.channels == 1 ? 1 : 2;
    if (state.header.versionId == 0) {
        interpolate(pcm, channels);
        n = kMP3MaxPcmPerFrame;
    }
    if (channels == 1) {
        for (int i = 0; i + 1 < n; i += 2)
            pcm[i + 1] = pcm[i];
    }
    return n;
}

// Half-rate samples at the even places of a buffer twice as long, zeros between, filtered: the
// filter's even and odd taps each sum to one half, so the result is doubled (saturating) to
// keep the level of the source.
void SoundFrameShaper::interpolate(std::int16_t* pcm, int channels)
{
    const int sourceSamples = kHalfFrame / 2; // per channel: 576
    for (int c = 0; c < channels; ++c) {
        std::int16_t* work = m_work[c].data();
        dsp::zeroSamples16s(work, kHalfFrame);
        for (int k = 0; k < sourceSamples; ++k)
            work[2 * k] = pcm[2 * k + c];
        dsp::firFilterQ15InPlace16s(
            work, kHalfFrame, kInterpolationTaps.data(), kTapCount, m_delay[c].data(), &m_delayIndex[c]);
    }
    for (int j = 0; j < kHalfFrame; ++j) {
        for (int c = 0; c < channels; ++c)
            pcm[2 * j + c]
                = static_cast<std::int16_t>(std::clamp(2 * m_work[c][static_cast<size_t>(j)], -32768, 32767));
    }
}
