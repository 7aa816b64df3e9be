// Seeking in the MP3 stream: seconds to a byte position (through the VBR table of contents or the
// bit rate), and finding the first frame at or after that position.
#include "Ippmp3PluginData.h"

#include "MpegAudioParams.h"
#include "plugins/api/FileReaderCallback.h"

#include <QFile>

#include <algorithm>

namespace {
// A header is a frame start only when a header of the same stream follows one frame later; two
// of the largest frames (1441 bytes) and a header must be held to tell.
constexpr int ConfirmWindowBytes = 2 * 1441 + 4;

unsigned char peek(const MP3BitStream& ring, int offset)
{
    return ring.data[(ring.readIndex + offset) & (ring.size - 1)];
}

// The frame length when `offset` starts a Layer III header of the stream's version and sampling
// frequency, else 0.
int frameLengthAt(const MP3BitStream& ring, int offset, const MP3FrameHeader& stream)
{
    const unsigned char b0 = peek(ring, offset), b1 = peek(ring, offset + 1), b2 = peek(ring, offset + 2);
    if (b0 != 0xff || (b1 & 0xf0) != 0xf0)
        return 0;
    MP3FrameHeader h {};
    h.versionId = (b1 >> 3) & 1; // @1 bit 3
    h.layer = (b1 >> 1) & 3; // @1 bits 2-1
    h.bitRateIndex = b2 >> 4; // @2 bits 7-4
    h.samplingIndex = (b2 >> 2) & 3; // @2 bits 3-2
    h.paddingBit = (b2 >> 1) & 1; // @2 bit 1
    if (h.layer != 1 || h.versionId != stream.versionId || h.samplingIndex != stream.samplingIndex)
        return 0;
    return mpegaudio::frameLengthBytes(h);
}
} // namespace

void Ippmp3PluginData::setCurTime(long seconds)
{
    if (!isOpen())
        return;
    const qint64 t = std::clamp<qint64>(seconds, 0, m_playTime);
    InitMP3Decoder(m_decoderState.get(), m_bitStream.get(), 0);

    qint64 offset = 0;
    qint64 timeMs = 0;
    if (m_vbr && (m_vbrHeader.flags & 4)) {
        if (m_playTime == 0)
            return;
        const int index = int(std::clamp<qint64>(t * 100 / m_playTime, 0, 99));
        const qint64 v = m_vbrHeader.toc[index];
        // 64-bit: "entry x data size" passes 2^31 for any file above 8 MB.
        offset = v * m_dataSize / 255;
        timeMs = v * m_playTime * 1000 / 255;
    } else {
        // The data size bounds the product before it is formed.
        const qint64 bytesPerSecond = qint64(m_bitRate) * 125;
        offset = bytesPerSecond > 0 && t > m_dataSize / bytesPerSecond ? m_dataSize : t * bytesPerSecond;
        timeMs = t * 1000;
    }
    offset = std::clamp<qint64>(offset, 0, m_dataSize);
    m_currentTimeMs = timeMs;
    // The clock continues from the target; the frames delivered before the seek no longer count.
    m_deliveredFrames = m_frequency > 0 ? timeMs * m_frequency / 1000 : 0;
    m_seekPending = true;

    const qint64 position = m_dataStart + offset;
    if (m_reader) {
        if (m_reader->seek)
            m_reader->seek(long(position));
    } else {
        m_file->seek(position);
    }
}

// The byte position of a seek lies anywhere inside a frame, and the frame data before the next
// true frame may hold a byte pair that looks like a sync. Decoding from such a false sync would
// play garbage and could swallow the true frame behind it, so the bytes before the first
// confirmed frame are dropped here.
void Ippmp3PluginData::skipToConfirmedFrame()
{
    MP3BitStream& ring = *m_bitStream;
    auto drop = [&](int count) {
        if (count > 0)
            GetStreamBytes(&ring, m_readBuffer.get(), count);
    };
    for (;;) {
        bool atEnd = false;
        if (StreamBytesRemaining(&ring) < ConfirmWindowBytes)
            atEnd = FillStreamBuf(&ring) == 0;
        const int held = StreamBytesRemaining(&ring);
        int offset = 0;
        bool needMore = false;
        for (; offset + 4 <= held; ++offset) {
            const int length = frameLengthAt(ring, offset, m_firstHeader);
            if (length == 0)
                continue;
            if (offset + length + 4 > held) {
                // Nothing held to confirm it by: more bytes decide, or it is the stream's last frame.
                needMore = !atEnd;
                break;
            }
            if (frameLengthAt(ring, offset + length, m_firstHeader) > 0)
                break;
        }
        if (needMore) {
            drop(offset);
            continue;
        }
        if (offset + 4 <= held) {
            drop(offset);
            m_seekPending = false;
            return;
        }
        if (atEnd) {
            // No frame in the rest of the stream: the decoder finds the end by itself.
            m_seekPending = false;
            return;
        }
        // No frame start in what is held: keep the last bytes, which may begin a header.
        drop(held - 3);
    }
}
