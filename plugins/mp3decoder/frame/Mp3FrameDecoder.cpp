// One Layer III frame from the ring: sync, header, side information, bit reservoir, the VBR
// header of a first frame, then per granule the decoding stages of Mp3Primitives.h.
#include "Mp3FrameDecoder.h"

#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMask = MP3BitStream::kSize - 1;

void peekBytes(const MP3BitStream* s, int offset, unsigned char* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = s->data[(s->readIndex + offset + i) & kMask];
}

void skipBytes(MP3BitStream* s, char* scratch, int n)
{
    while (n > 0) {
        const int chunk = std::min(n, 64);
        GetStreamBytes(s, scratch, chunk);
        n -= chunk;
    }
}

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The longest information tag: magic, flags, frame count, byte count, table of contents, quality.
constexpr int kMaxTagBytes = 4 + 4 + 4 + 4 + 100 + 4;

// The "Xing" VBR header in `p` (the `held` bytes from where the frame's tag begins). Every field
// is read only if the held bytes contain it.
void parseVbrHeader(MP3VbrHeader& vbr, const unsigned char* p, int held)
{
    vbr.isVbr = 0;
    if (held < 8 || std::memcmp(p, "Xing", 4) != 0)
        return;
    vbr.flags = static_cast<int>(bigEndian32(p + 4) & 0xF);
    vbr.isVbr = (vbr.flags & 3) ? 1 : 0;
    vbr.frameCount = 0;
    vbr.byteCount = 0;
    vbr.quality = 0;
    std::memset(vbr.toc, 0, sizeof vbr.toc);
    int at = 8;
    auto field32 = [&](int bit, int* out) {
        if (!(vbr.flags & bit))
            return;
        if (at + 4 <= held)
            *out = static_cast<int>(bigEndian32(p + at) & 0x7FFFFFFF);
        at += 4;
    };
    field32(1, &vbr.frameCount);
    field32(2, &vbr.byteCount);
    if (vbr.flags & 4) {
        if (at + 100 <= held)
            std::memcpy(vbr.toc, p + at, 100);
        at += 100;
    }
    field32(8, &vbr.quality);
}

// Whether a frame the ring holds whole is the information frame, whose tag begins with "Xing", or
// with "Info" as written for a constant-rate stream (whose counts do not make the stream
// variable-rate); `tag` receives the `held` bytes from where the tag begins. Encoders put the tag
// right behind the four header bytes and the side information, in a frame with a CRC as well:
// the tag then starts two bytes before the main data, over the end of what the side
// information's length claims (the side information of the information frame is zeros, so those
// bytes carry nothing of it). A tag put behind the CRC, at the start of the main data, is taken
// too.
bool findTag(
    const MP3BitStream* s, int sideInfoBytes, bool crc, int frameBytes, unsigned char* tag, int* held)
{
    const int starts[2] = { 4 + sideInfoBytes, 6 + sideInfoBytes };
    for (int i = 0; i < (crc ? 2 : 1); ++i) {
        *held = std::min(frameBytes - starts[i], kMaxTagBytes);
        if (*held < 8)
            return false;
        peekBytes(s, starts[i], tag, 4);
        if (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0) {
            peekBytes(s, starts[i], tag, *held);
            return true;
        }
    }
    return false;
}

} // namespace

int DecodeMP3Frame(MP3BitStream* stream, short* pcm, MP3DecoderState* st)
{
    const int heldBefore = StreamBytesRemaining(stream);
    if (heldBefore == 0)
        return kMP3NeedMoreData;
    const bool synced = SeekMP3Sync(stream);
    // Bytes skipped on the way to a sync mean the stream lost its place: what the reservoir holds
    // belongs to frames before the gap, and a frame after it must not draw on them.
    if (StreamBytesRemaining(stream) != heldBefore)
        st->mainDataCount = 0;
    if (!synced)
        return kMP3NoSync;
    if (StreamBytesRemaining(stream) < 6)
        return kMP3NeedMoreData;

    unsigned char head[6];
    peekBytes(stream, 0, head, 6);
    MP3FrameHeader h {};
    const unsigned char* hp = head;
    ippsUnpackFrameHeader_MP3(&hp, &h);
    char scratch[64];
    // Free format (rate 0) has no frame length we could trust; 15 and sampling 3 are forbidden.
    // A refused header moves on by one byte only, so a true sync right behind a false one is
    // still found.
    if (h.layer != 1 || h.bitRateIndex == 0 || h.bitRateIndex == 15 || h.samplingIndex == 3) {
        skipBytes(stream, scratch, 1);
        st->mainDataCount = 0;
        return kMP3BadHeader;
    }
    const int channels = h.channelMode == 3 ? 1 : 2;
    const int granules = h.versionId == 1 ? 2 : 1;
    const int sideInfoBytes = h.versionId == 1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const int headerBytes = h.protectionBit ? 4 : 6;
    const int frameBytes = mp3::kFrameBytes[h.versionId][h.samplingIndex][h.bitRateIndex] + h.paddingBit;
    const int mainDataBytes = frameBytes - headerBytes - sideInfoBytes;
    if (mainDataBytes < 0) {
        skipBytes(stream, scratch, 1);
        st->mainDataCount = 0;
        return kMP3BadHeader;
    }
    if (StreamBytesRemaining(stream) < frameBytes)
        return kMP3NeedMoreData;

    // The whole frame is held: look for the information tag, then take it.
    unsigned char tag[kMaxTagBytes];
    int tagHeld = 0;
    const bool hasTag = findTag(stream, sideInfoBytes, !h.protectionBit, frameBytes, tag, &tagHeld);
    peekBytes(stream, 0, st->rawHeader, headerBytes + sideInfoBytes);
    const unsigned char* sp = st->rawHeader + headerBytes;
    st->header = h;
    ippsUnpackSideInfo_MP3(&sp, st->sideInfo, &st->mainDataBegin, &st->privateBits, st->scfsi, &h);
    st->channels = channels;
    st->pcmCount = 1152 * granules;
    skipBytes(stream, scratch, headerBytes + sideInfoBytes);

    // Bit reservoir: keep the last mainDataBegin bytes, then append this frame's main data.
    const bool reservoirHeld = st->mainDataCount >= st->mainDataBegin;
    if (reservoirHeld) {
        std::memmove(st->mainData, st->mainData + st->mainDataCount - st->mainDataBegin,
            static_cast<size_t>(st->mainDataBegin));
        st->mainDataCount = st->mainDataBegin;
    }
    if (st->mainDataCount + mainDataBytes > static_cast<int>(sizeof st->mainData))
        st->mainDataCount = 0; // cannot happen with the standard's frame sizes; stay in bounds
    GetStreamBytes(stream, reinterpret_cast<char*>(st->mainData) + st->mainDataCount, mainDataBytes);
    st->mainDataCount += mainDataBytes;

    st->vbr.isVbr = 0;
    if (hasTag)
        parseVbrHeader(st->vbr, tag, tagHeld);
    if (!reservoirHeld)
        return kMP3ReservoirMissing;
    if (hasTag) {
        // The VBR information frame stands where audio would, but its data is counts and a
        // table: it yields no samples.
        st->pcmCount = 0;
        return kMP3FrameDecoded;
    }

    const int heldBits = st->mainDataCount * 8;
    int bitPos = 0;
    const int row = h.versionId * 3 + h.samplingIndex;
    int32_t work[576];
    int32_t subbands[18 * 32];
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const MP3SideInfo& si = st->sideInfo[gr][ch];
            const int granuleStart = std::min(bitPos, heldBits);
            const int granuleEnd = std::min(granuleStart + si.part23Length, heldBits);
            const unsigned char* p = st->mainData + (granuleStart >> 3);
            int offset = granuleStart & 7;
            int used = 0;
            ippsUnpackScaleFactors_MP3_1u8s(&p, &offset, st->scaleFactors, &si, st->scfsi[ch], &h, gr, ch,
                granuleEnd - granuleStart, &used);
            ippsHuffmanDecodeSfb_MP3_1u32s(&p, &offset, st->spectrum[ch], &st->nonZeroBound[ch], &si, &h,
                granuleEnd - granuleStart - used, mp3::_ipp_pMP3SfbTableLong[row],
                mp3::_ipp_pMP3SfbTableShort[row]);
            bitPos = granuleStart + si.part23Length;
        }
        MP3ScaleFactors granuleFactors[2] = { st->scaleFactors[gr][0], st->scaleFactors[gr][1] };
        ippsReQuantize_MP3_32s_I(st->spectrum, st->nonZeroBound, granuleFactors, st->sideInfo[gr], &h, work);
        for (int ch = 0; ch < channels; ++ch) {
            const MP3SideInfo& si = st->sideInfo[gr][ch];
            ippsMDCTInv_MP3_32s(st->spectrum[ch], subbands, st->overlap[ch], st->nonZeroBound[ch],
                &st->previousTransforms[ch], si.winSwitch ? si.blockType : 0,
                si.winSwitch ? si.mixedBlock : 0);
            short* out = pcm + gr * 1152 + ch;
            for (int slot = 0; slot < 18; ++slot, out += 64)
                ippsSynthPQMF_MP3_32s16s(
                    subbands + 32 * slot, out, st->synthHistory[ch], &st->synthPosition[ch], 2);
        }
    }
    return kMP3FrameDecoded;
}
