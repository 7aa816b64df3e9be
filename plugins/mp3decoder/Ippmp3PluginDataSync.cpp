// The sync guard between the ring and the frame decoder. Any two bytes FF Fx look like a frame
// start, and foreign data (another format, a damaged stretch, the frame data itself) holds such
// pairs often: decoding from one plays full-scale noise. So a frame is trusted only when a frame
// of the same kind follows it one frame length later, from the start, after a seek and after
// every loss of sync; a data stream in which that never happens is refused. While frames follow
// one another the stream is locked; a frame that is not followed by the next one (data cut out or
// inserted inside it) is played as silence, and decoding restarts cleanly, with an empty bit
// reservoir, at the next confirmed frame.
#include "Ippmp3PluginData.h"

#include "MpegAudioParams.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {
// The longest Layer III frame: MPEG-1 at 320 kbit/s and 32 kHz, with its padding byte.
constexpr int kMaxFrameBytes = 1441;
// How far into a refused file the MPEG-2.5 check looks.
constexpr int Mpeg25ProbeBytes = 64 * 1024;

unsigned char peek(const MP3BitStream& ring, int offset)
{
    return ring.data[(ring.readIndex + offset) & (ring.size - 1)];
}

bool sameKind(const MP3FrameHeader& a, const MP3FrameHeader& b)
{
    return a.versionId == b.versionId && a.layer == b.layer && a.samplingIndex == b.samplingIndex;
}

// The frame length when the ring holds at `offset` a Layer III header that the frame decoder
// takes (and, with `kind`, of that kind), else 0. `out` receives the header.
int frameLengthAt(const MP3BitStream& ring, int offset, const MP3FrameHeader* kind, MP3FrameHeader* out)
{
    const unsigned char b0 = peek(ring, offset), b1 = peek(ring, offset + 1);
    if (b0 != 0xff || (b1 & 0xf0) != 0xf0)
        return 0;
    const unsigned char b2 = peek(ring, offset + 2), b3 = peek(ring, offset + 3);
    MP3FrameHeader h {};
    h.versionId = (b1 >> 3) & 1; // @1 bit 3
    h.layer = (b1 >> 1) & 3; // @1 bits 2-1
    h.protectionBit = b1 & 1; // @1 bit 0
    h.bitRateIndex = b2 >> 4; // @2 bits 7-4
    h.samplingIndex = (b2 >> 2) & 3; // @2 bits 3-2
    h.paddingBit = (b2 >> 1) & 1; // @2 bit 1
    h.channelMode = b3 >> 6; // @3 bits 7-6
    if (h.layer != 1 || (kind && !sameKind(h, *kind)))
        return 0;
    const int length = mpegaudio::frameLengthBytes(h);
    const int sideInfoBytes
        = h.versionId == 1 ? (h.channelMode == 3 ? 17 : 32) : (h.channelMode == 3 ? 9 : 17);
    if (length < (h.protectionBit ? 4 : 6) + sideInfoBytes)
        return 0;
    if (out)
        *out = h;
    return length;
}

// Tags that may follow the last frame of the audio: after one of them the frames are over, not
// damaged.
bool tagAt(const MP3BitStream& ring, int offset, int held)
{
    for (const char* magic : { "TAG", "ID3", "APETAGEX", "LYRICSBEGIN" }) {
        const int n = int(std::strlen(magic));
        if (offset + n > held)
            continue;
        int i = 0;
        while (i < n && peek(ring, offset + i) == static_cast<unsigned char>(magic[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}
} // namespace

qint64 Ippmp3PluginData::ringOffset(int offset) const
{
    return m_ringEndOffset - StreamBytesRemaining(m_bitStream.get()) + offset;
}

qint64 Ippmp3PluginData::currentMs() const
{
    return m_frequency > 0 ? m_decodedFrames * 1000 / m_frequency : 0;
}

bool Ippmp3PluginData::holdAtLeast(int bytes)
{
    while (StreamBytesRemaining(m_bitStream.get()) < bytes) {
        if (FillStreamBuf(m_bitStream.get()) == 0)
            return false;
    }
    return true;
}

void Ippmp3PluginData::dropBytes(int count, bool skipped)
{
    if (count <= 0)
        return;
    int left = count;
    while (left > 0)
        left -= std::max(1, GetStreamBytes(m_bitStream.get(), m_readBuffer.get(), left));
    if (skipped && m_inLoss) {
        m_lossBytes += count;
        m_damage.bytesSkipped += count;
    }
}

void Ippmp3PluginData::loseSync()
{
    m_locked = false;
    if (m_inLoss)
        return;
    m_inLoss = true;
    m_lossAtMs = currentMs();
    m_lossBytes = 0;
    m_lossMuted = 0;
    ++m_damage.syncLosses;
}

void Ippmp3PluginData::reportLoss(bool toTheEnd)
{
    qCWarning(lcMp3Stream, "%s: lost sync at %.1f s: %lld bytes skipped%s, %d frame(s) muted",
        qUtf8Printable(m_name), double(m_lossAtMs) / 1000.0, static_cast<long long>(m_lossBytes),
        toTheEnd ? " up to the end of the audio" : "", m_lossMuted);
    m_inLoss = false;
}

void Ippmp3PluginData::noteConcealed(int why)
{
    if (m_concealedRun == 0) {
        m_concealedAtMs = currentMs();
        m_concealedWhy = why;
    }
    ++m_concealedRun;
    ++m_damage.framesConcealed;
}

void Ippmp3PluginData::reportConcealed()
{
    if (m_concealedRun == 0)
        return;
    const char* why = "impossible main data";
    switch (m_concealedWhy) {
    case kMP3CrcMismatch:
        why = "a CRC that does not match";
        break;
    case kMP3BadSideInformation:
        why = "impossible side information";
        break;
    case DamagedHeader:
        why = "a damaged frame header";
        break;
    case BytesMissing:
        why = "bytes missing from a frame";
        break;
    case MainDataLost:
        why = "main data lost with a damaged frame";
        break;
    default:
        break;
    }
    qCWarning(lcMp3Stream, "%s: %d damaged frame(s) at %.1f s played as silence (the first: %s)",
        qUtf8Printable(m_name), m_concealedRun, double(m_concealedAtMs) / 1000.0, why);
    m_concealedRun = 0;
}

void Ippmp3PluginData::reportPending()
{
    reportConcealed();
    if (m_inLoss)
        reportLoss(false);
}

void Ippmp3PluginData::reportTruncation(int heldBytes, int frameBytes)
{
    m_damage.truncated = true;
    const QString where = frameBytes > 0
        ? QStringLiteral("inside a frame (%1 of its %2 bytes)").arg(heldBytes).arg(frameBytes)
        : QStringLiteral("inside a frame header");
    qCWarning(lcMp3Stream, "%s: the audio data ends %s at %.1f s: the file is cut short",
        qUtf8Printable(m_name), qUtf8Printable(where), double(currentMs()) / 1000.0);
}

Ippmp3PluginData::FrameAhead Ippmp3PluginData::findFrame()
{
    MP3BitStream& ring = *m_bitStream;
    for (;;) {
        if (!m_locked) {
            if (!confirmFrame())
                return FrameAhead::None;
            continue;
        }
        if (!holdAtLeast(4)) {
            const int held = StreamBytesRemaining(&ring);
            if (held > 0 && peek(ring, 0) == 0xff)
                reportTruncation(held, 0);
            dropBytes(held, false);
            return FrameAhead::None;
        }
        MP3FrameHeader header {};
        const int length = frameLengthAt(ring, 0, &m_lockKind, &header);
        if (length == 0) {
            // No header of the stream where the next frame should begin. When a frame of the
            // stream follows one frame length later, only this header was damaged: its frame is
            // played as silence and what follows keeps its time.
            const int next = chainedFrameWithin(1, kMaxFrameBytes);
            if (next > 0 && isFrameLength(next))
                return concealInPlace(next, DamagedHeader);
            loseSync();
            continue;
        }
        const int frameValues = 1152 * (header.versionId == 1 ? 2 : 1);
        if (!holdAtLeast(length)) {
            // The data ends inside this frame: nothing of it can be played.
            const int held = StreamBytesRemaining(&ring);
            reportTruncation(held, length);
            dropBytes(held, false);
            return FrameAhead::None;
        }
        const qint64 dataEnd = m_dataStart + m_dataSize;
        const qint64 frameEnd = ringOffset(length);
        if (frameEnd > dataEnd) {
            // The frame runs into the closing tag: its last bytes are tag, not audio.
            reportTruncation(int(std::max<qint64>(0, length - (frameEnd - dataEnd))), length);
            ++m_damage.framesMuted;
            m_frameValues = frameValues;
            dropBytes(length, false);
            m_locked = false;
            return FrameAhead::Muted;
        }
        const bool nextHeld = holdAtLeast(length + 4);
        if (frameEnd == dataEnd || (nextHeld && tagAt(ring, length, StreamBytesRemaining(&ring)))) {
            // The last frame of the audio data: what follows is a tag, or nothing.
            m_locked = false;
            return FrameAhead::Ready;
        }
        // At the end of what the reader delivers there is no next frame to wait for.
        if (!nextHeld || frameLengthAt(ring, length, &m_lockKind, nullptr) > 0)
            return FrameAhead::Ready;
        // Not followed by the next frame where it should be.
        const int next = chainedFrameWithin(4, length + kMaxFrameBytes);
        // Followed by a frame whose header is damaged: this one is whole.
        if (next > length && isFrameLength(next - length))
            return FrameAhead::Ready;
        // The next frame begins inside this one: bytes were cut out of it, and decoding what is
        // left would play noise. It is played as silence, in step with the rest.
        if (next > 0 && next < length)
            return concealInPlace(next, BytesMissing);
        // Bytes were put into this frame or after it: decoding what is there would play noise.
        loseSync();
        ++m_lossMuted;
        ++m_damage.framesMuted;
        m_frameValues = frameValues;
        dropBytes(length, false);
        return FrameAhead::Muted;
    }
}

int Ippmp3PluginData::chainedFrameWithin(int from, int to)
{
    const MP3BitStream& ring = *m_bitStream;
    holdAtLeast(to + kMaxFrameBytes + 4); // or as much as the data holds
    const int held = StreamBytesRemaining(m_bitStream.get());
    for (int offset = from; offset <= to && offset + 4 <= held; ++offset) {
        const int length = frameLengthAt(ring, offset, &m_lockKind, nullptr);
        if (length > 0 && offset + length + 4 <= held
            && frameLengthAt(ring, offset + length, &m_lockKind, nullptr) > 0)
            return offset;
    }
    return -1;
}

bool Ippmp3PluginData::isFrameLength(int bytes) const
{
    MP3FrameHeader header = m_lockKind;
    for (int rate = 1; rate < 15; ++rate) {
        for (int padding = 0; padding < 2; ++padding) {
            header.bitRateIndex = rate;
            header.paddingBit = padding;
            if (mpegaudio::frameLengthBytes(header) == bytes)
                return true;
        }
    }
    return false;
}

Ippmp3PluginData::FrameAhead Ippmp3PluginData::concealInPlace(int bytes, int why)
{
    m_frameValues = 1152 * (m_lockKind.versionId == 1 ? 2 : 1);
    dropBytes(bytes, false);
    noteConcealed(why);
    // The frames behind it may draw on its main data: they start afresh (the first one fading
    // in), and those whose main data began in it are muted too.
    InitMP3Decoder(m_decoderState.get(), nullptr, 0);
    m_decoderState->fadeIn = 1;
    m_afterDamage = true;
    return FrameAhead::Muted;
}

bool Ippmp3PluginData::confirmFrame()
{
    MP3BitStream& ring = *m_bitStream;
    // Once the stream's parameters are known, only frames of its kind can continue it.
    const MP3FrameHeader* streamKind = m_parametersSet ? &m_firstHeader : nullptr;
    const qint64 dataEnd = m_dataStart + m_dataSize;
    const qint64 searchStart = ringOffset(0);
    bool atEnd = false;
    bool givenUp = false;
    for (;;) {
        // Refills happen only when what is held cannot decide, so that an information query
        // reads little more than the first frame.
        const int held = StreamBytesRemaining(&ring);
        int offset = 0;
        bool found = false;
        bool needMore = false;
        MP3FrameHeader candidate {};
        for (; offset + 4 <= held; ++offset) {
            const int length = frameLengthAt(ring, offset, streamKind, &candidate);
            if (length == 0)
                continue;
            if (offset + length + 4 > held) {
                if (!atEnd) {
                    needMore = true;
                    break;
                }
                // Nothing follows to confirm it: it counts only as the last frame of a stream
                // already known, ending where the audio data ends.
                if (streamKind && ringOffset(offset) + length == dataEnd) {
                    found = true;
                    break;
                }
                continue;
            }
            if (frameLengthAt(ring, offset + length, &candidate, nullptr) > 0) {
                found = true;
                break;
            }
        }
        if (found) {
            dropBytes(offset);
            m_locked = true;
            m_lockKind = candidate;
            // A clean start: no reservoir, overlap or filter history from before the gap (behind
            // damage, the first frame fades in). The loss is reported once a frame decodes
            // again: the frames until then, whose main data began before the gap, are muted as
            // part of it.
            InitMP3Decoder(m_decoderState.get(), nullptr, 0);
            m_decoderState->fadeIn = m_inLoss ? 1 : 0;
            return true;
        }
        if (atEnd) {
            dropBytes(held);
            if (givenUp)
                qCWarning(lcMp3Stream,
                    "%s: no MPEG audio frame in %lld bytes from %lld on: the search stops there",
                    qUtf8Printable(m_name), static_cast<long long>(kMaxSyncSearchBytes),
                    static_cast<long long>(searchStart));
            if (m_inLoss)
                reportLoss(true);
            return false;
        }
        // Keep the candidate that needs more bytes, or else the last bytes, which may begin a
        // header.
        dropBytes(needMore ? offset : std::max(0, held - 3));
        givenUp = ringOffset(0) - searchStart > kMaxSyncSearchBytes;
        atEnd = givenUp || FillStreamBuf(&ring) == 0;
    }
}

bool Ippmp3PluginData::holdsMpeg25Audio()
{
    // MPEG-2.5 extends the low sampling frequencies to 11025, 12000 and 8000 Hz with an 11-bit
    // sync (version bits 00), frames of 576 samples: 72000 x kbit/s / Hz bytes.
    static const int kbps[15] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static const int hz[3] = { 11025, 12000, 8000 };
    if (!m_file || !m_file->seek(m_dataStart))
        return false;
    const QByteArray bytes = m_file->read(Mpeg25ProbeBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = int(bytes.size());
    auto lengthAt = [&](int at, int samplingIndex) {
        if (at + 4 > n || p[at] != 0xff || (p[at + 1] & 0xfe) != 0xe2)
            return 0;
        const int rateIndex = p[at + 2] >> 4, frequencyIndex = (p[at + 2] >> 2) & 3;
        if (rateIndex == 0 || rateIndex == 15 || frequencyIndex == 3
            || (samplingIndex >= 0 && frequencyIndex != samplingIndex))
            return 0;
        return 72000 * kbps[rateIndex] / hz[frequencyIndex] + ((p[at + 2] >> 1) & 1);
    };
    for (int at = 0; at + 4 <= n; ++at) {
        const int length = lengthAt(at, -1);
        if (length > 0 && lengthAt(at + length, (p[at + 2] >> 2) & 3) > 0)
            return true;
    }
    return false;
}
