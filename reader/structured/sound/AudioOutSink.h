// The sound thread's output through the platform's sound layer. When the sound service cannot
// be opened (or fails while playing) the samples are dropped at the pace they would have played,
// so a sound without a device still ends when it would have ended.
#pragma once

#include "reader/structured/sound/SoundSink.h"

#include "platform/AudioOutput.h"

#include <chrono>
#include <cstdint>

class AudioOutSink : public SoundSink {
public:
    bool open(int rateHz, int channels) override;
    void write(const std::int16_t* samples, int count) override;
    void close(bool drain) override;

private:
    VxAudioOut m_out;
    bool m_deviceOpen = false;
    int m_rateHz = 44100;
    int m_channels = 2;
    std::chrono::steady_clock::time_point m_start;
    std::int64_t m_samplesWritten = 0;
};
