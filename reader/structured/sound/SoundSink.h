// Where the viewer's sound thread writes its PCM: 16-bit interleaved samples in host byte order.
#pragma once

#include <cstdint>

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Prepares the output for the rate and channel count; false when it cannot be had, in which
    // case the samples are still written (and go nowhere).
    virtual bool open(int rateHz, int channels) = 0;
    // Blocks while the output is full. `count` counts samples of all channels.
    virtual void write(const std::int16_t* samples, int count) = 0;
    // Ends the output. With `drain` (the sound ended by itself) what is buffered is played first;
    // without it (the sound was stopped) it is dropped. Closing twice does nothing.
    virtual void close(bool drain) = 0;
};
