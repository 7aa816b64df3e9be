// Turns one decoded MP3 frame into what the sound device plays: 16-bit interleaved stereo at the
// device rate. MPEG-2 LSF frames (half rate) are doubled in rate by zero-stuffing and a 40-tap
// interpolation filter; mono frames get their left channel copied to the right. MPEG-1 stereo
// passes unchanged. The filter state carries from frame to frame within one sound.
#pragma once

#include "Mp3FrameDecoder.h"

#include <array>
#include <cstdint>

class SoundFrameShaper {
public:
    static constexpr int kTapCount = 40;
    // Q15, symmetric; the even taps and the odd taps each sum to 16383.
    static const std::array<std::int16_t, kTapCount> kInterpolationTaps;

    // The device rate of a frame: 44100, 48000 or 32000 Hz by its sampling index, the same for
    // MPEG-1 and for LSF frames (which are played at twice their own rate).
    static int deviceRate(const MP3DecoderState& state);

    // Shapes the frame in `pcm` (kMP3MaxPcmPerFrame samples, as the decoder left it) in place;
    // returns how many samples to write: 0 for a frame without audio, else 2304.
    int shape(std::int16_t* pcm, const MP3DecoderState& state);

private:
    static constexpr int kHalfFrame = kMP3MaxPcmPerFrame / 2;

    void interpolate(std::int16_t* pcm, int channels);

    std::array<std::int16_t, kHalfFrame> m_work[2] {};
    std::array<std::int16_t, 2 * kTapCount> m_delay[2] {};
    int m_delayIndex[2] = { 0, 0 };
};
