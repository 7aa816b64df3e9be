// A whole stream through the frame decoder, for drivers that hold the stream in memory (tests,
// benchmarks): the ring is fed whenever the decoder asks for more, and the driver sees the status
// of every other call. The MP3 plug-in keeps a loop of its own, which also seeks.
#pragma once

#include "Mp3FrameDecoder.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace mp3 {

// Puts the bytes of a buffer into a ring, at most `chunkBytes` per call.
class BufferFeed {
public:
    BufferFeed(MP3BitStream& ring, const uint8_t* data, size_t size, size_t chunkBytes)
        : ring_(ring)
        , data_(data)
        , size_(size)
        , chunkBytes_(std::clamp<size_t>(chunkBytes, 1, INT_MAX))
    {
    }

    // False once every byte is in the ring, or when the ring takes none.
    bool operator()()
    {
        if (fed_ >= size_)
            return false;
        const int n = static_cast<int>(std::min(chunkBytes_, size_ - fed_));
        const int taken = PutStreamBytes(&ring_, reinterpret_cast<const char*>(data_ + fed_), n);
        fed_ += static_cast<size_t>(std::max(taken, 0));
        return taken > 0;
    }

    size_t fed() const { return fed_; }

private:
    MP3BitStream& ring_;
    const uint8_t* data_;
    size_t size_;
    size_t chunkBytes_;
    size_t fed_ = 0;
};

// Decodes frame after frame into `pcm` (kMP3MaxPcmPerFrame values). When the decoder needs more
// data or finds no frame in what the ring holds, `feed()` adds input, and decoding ends when it
// has none left. Every other status goes to `onStatus(status)`, kMP3FrameDecoded with the frame's
// state.pcmCount values in `pcm`; decoding ends when it returns false.
template <class Feed, class OnStatus>
void decodeStream(MP3BitStream& ring, MP3DecoderState& state, short* pcm, Feed&& feed, OnStatus&& onStatus)
{
    for (;;) {
        const int status = DecodeMP3Frame(&ring, pcm, &state);
        if (status == kMP3NeedMoreData || status == kMP3NoSync) {
            if (!feed())
                return;
        } else if (!onStatus(status)) {
            return;
        }
    }
}

} // namespace mp3
