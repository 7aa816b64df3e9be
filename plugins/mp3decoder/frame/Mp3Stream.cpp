// The input ring: a 64 KiB circle of bytes with an explicit fill count, so that a ring holding one
// byte and an empty ring (both with equal read and write indices) stay distinct.
#include "Mp3FrameDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMask = MP3BitStream::kSize - 1;

void syncWriteIndex(MP3BitStream* s)
{
    s->writeIndex = s->fillCount ? (s->readIndex + s->fillCount - 1) & kMask : s->readIndex;
}

void consume(MP3BitStream* s, int n)
{
    s->readIndex = (s->readIndex + n) & kMask;
    s->fillCount -= n;
    syncWriteIndex(s);
}

} // namespace

int InitMP3Decoder(MP3DecoderState* state, MP3BitStream* stream, int full)
{
    if (state) {
        const MP3FrameHeader header = state->header;
        std::memset(state, 0, sizeof *state);
        if (!full)
            state->header = header;
    }
    if (stream) {
        stream->readIndex = 0;
        stream->writeIndex = 0;
        stream->size = MP3BitStream::kSize;
        stream->fillCount = 0;
    }
    return 1;
}

bool SeekMP3Sync(MP3BitStream* stream)
{
    const int held = stream->fillCount;
    int prev = 0;
    for (int i = 0; i < held; ++i) {
        const int cur = stream->data[(stream->readIndex + i) & kMask];
        if (prev == 0xFF && cur >= 0xF0) {
            consume(stream, i - 1);
            return true;
        }
        prev = cur;
    }
    // Keep a trailing 0xFF: it may begin a sync whose second byte has not arrived yet.
    consume(stream, held > 0 && prev == 0xFF ? held - 1 : held);
    return false;
}

int GetStreamBytes(MP3BitStream* stream, char* dst, int n)
{
    const int count = std::clamp(n, 0, stream->fillCount);
    if (count == 0)
        return 0;
    const int first = std::min(count, MP3BitStream::kSize - stream->readIndex);
    std::memcpy(dst, stream->data + stream->readIndex, static_cast<size_t>(first));
    std::memcpy(dst + first, stream->data, static_cast<size_t>(count - first));
    consume(stream, count);
    return count;
}

int StreamBytesRemaining(MP3BitStream* stream)
{
    return stream->fillCount;
}

int PutStreamBytes(MP3BitStream* stream, const char* src, int n)
{
    const int count = std::clamp(n, 0, MP3BitStream::kSize - stream->fillCount);
    if (count == 0)
        return 0;
    const int at = (stream->readIndex + stream->fillCount) & kMask;
    const int first = std::min(count, MP3BitStream::kSize - at);
    std::memcpy(stream->data + at, src, static_cast<size_t>(first));
    std::memcpy(stream->data, src + first, static_cast<size_t>(count - first));
    stream->fillCount += count;
    syncWriteIndex(stream);
    return count;
}
