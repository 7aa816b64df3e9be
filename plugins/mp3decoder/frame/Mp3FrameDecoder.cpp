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

// The frame's CRC-16 (x^16 + x^15 + x^2 + 1, starting from all ones), over the last two header
// bytes and the side information: what the protection word after the header covers.
int frameCrc(const unsigned char* raw, int headerBytes, int sideInfoBytes)
{
    uint32_t crc = 0xFFFF;
    auto add = [&crc](unsigned char byte) {
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t top = ((crc >> 15) ^ (uint32_t(byte) >> bit)) & 1;
            crc = ((crc << 1) & 0xFFFF) ^ (top ? 0x8005 : 0);
        }
    };
    add(raw[2]);
    add(raw[3]);
    for (int i = 0; i < sideInfoBytes; ++i)
        add(raw[headerBytes + i]);
    return static_cast<int>(crc);
}

// main_data_begin reaches at most this far back (9 bits in MPEG-1, 8 in LSF): the reservoir keeps
// this many bytes of main data, so that in a stream decoded without a gap every pointer finds its
// bytes and a frame reports kMP3ReservoirMissing only after a start, a seek or a gap.
constexpr int kReservoirBytes = 511;

// A requantised line at or above this (in Q24, 8 x full scale) is no encoded sound: an encoder
// quantising a full-scale signal stays well below it, while damaged gains or codes run into it.
constexpr int32_t kMaxPlausibleLine = 8 << 24;

void emptyReservoir(MP3DecoderState* st)
{
    st->mainDataCount = 0;
    st->previousDataEnd = 0;
    st->damagedEnd = 0;
}

// After a gap in the stream: the reservoir and the transform tails belong to frames before it.
// Added to the first frame behind the gap, a tail of another moment plays up to twice as loud.
void forgetBeforeGap(MP3DecoderState* st)
{
    emptyReservoir(st);
    std::memset(st->overlap, 0, sizeof st->overlap);
    // Behind a gap inside the stream (not at its start) the first granule fades in.
    if (st->granulesDecoded > 0)
        st->fadeIn = 1;
}

bool anyImplausible(const int32_t* x, int count)
{
    int32_t peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, x[i] < 0 ? -x[i] : x[i]);
    return peak >= kMaxPlausibleLine;
}

// Whether this stream's granules often end away from their length (the stuffing of a careless
// encoder rather than damage): more than one in 32 of those decoded lately, or too few decoded
// yet to tell. The counts are halved every 1024 granules, so the verdict follows the stream.
bool endsCarelessly(const MP3DecoderState* st)
{
    return st->granulesDecoded < 32 || st->granulesMismatched * 32 > st->granulesDecoded;
}

void countGranule(MP3DecoderState* st, bool mismatched)
{
    st->granulesMismatched += mismatched ? 1 : 0;
    if (++st->granulesDecoded >= 1024) {
        st->granulesDecoded /= 2;
        st->granulesMismatched /= 2;
    }
}

// Scale factors, Huffman decoding and requantisation of one granule (both channels), its data
// from bit *bitPos of the main data on; moves *bitPos past it. Returns why the granule must be
// concealed, kMP3NotConcealed when its spectrum is sound.
int decodeGranule(MP3DecoderState* st, int gr, int* bitPos, int32_t* work)
{
    const MP3FrameHeader& h = st->header;
    const int row = h.versionId * 3 + h.samplingIndex;
    int concealment = kMP3NotConcealed;
    bool mismatched = false;
    for (int ch = 0; ch < st->channels; ++ch) {
        const MP3SideInfo& si = st->sideInfo[gr][ch];
        const unsigned char* p = st->mainData + (*bitPos >> 3);
        int offset = *bitPos & 7;
        int used = 0;
        const int factorStatus = ippsUnpackScaleFactors_MP3_1u8s(
            &p, &offset, st->scaleFactors, &si, st->scfsi[ch], &h, gr, ch, si.part23Length, &used);
        const int valueStatus
            = ippsHuffmanDecodeSfb_MP3_1u32s(&p, &offset, st->spectrum[ch], &st->nonZeroBound[ch], &si, &h,
                si.part23Length - used, mp3::_ipp_pMP3SfbTableLong[row], mp3::_ipp_pMP3SfbTableShort[row]);
        *bitPos += si.part23Length;
        if (factorStatus == kMP3BadSideInfo || valueStatus == kMP3BadSideInfo)
            return kMP3BadSideInformation;
        if (factorStatus < 0 || valueStatus < 0)
            return kMP3BadMainData;
        mismatched = mismatched || valueStatus == kMP3LengthMismatch;
    }
    // Codes that end away from the granule's length are damage in a stream whose granules end
    // where they should, and a careless encoder's stuffing in one whose granules often do not.
    const bool careless = endsCarelessly(st);
    countGranule(st, mismatched);
    if (mismatched && !careless)
        return kMP3BadMainData;
    MP3ScaleFactors granuleFactors[2] = { st->scaleFactors[gr][0], st->scaleFactors[gr][1] };
    ippsReQuantize_MP3_32s_I(st->spectrum, st->nonZeroBound, granuleFactors, st->sideInfo[gr], &h, work);
    for (int ch = 0; ch < st->channels; ++ch)
        if (anyImplausible(st->spectrum[ch], st->nonZeroBound[ch]))
            concealment = kMP3BadMainData;
    return concealment;
}

} // namespace

int DecodeMP3Frame(MP3BitStream* stream, short* pcm, MP3DecoderState* st)
{
    const int heldBefore = StreamBytesRemaining(stream);
    if (heldBefore == 0)
        return kMP3NeedMoreData;
    const bool synced = SeekMP3Sync(stream);
    // Bytes skipped on the way to a sync mean the stream lost its place: what the reservoir holds
    // belongs to frames before the gap, and a frame after it must not draw on them (nor overlap
    // with their transform tails).
    if (StreamBytesRemaining(stream) != heldBefore)
        forgetBeforeGap(st);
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
        forgetBeforeGap(st);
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
        forgetBeforeGap(st);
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
    const int sideStatus
        = ippsUnpackSideInfo_MP3(&sp, st->sideInfo, &st->mainDataBegin, &st->privateBits, st->scfsi, &h);
    st->channels = channels;
    st->pcmCount = 1152 * granules;
    st->concealed = kMP3NotConcealed;
    skipBytes(stream, scratch, headerBytes + sideInfoBytes);
    int concealment = kMP3NotConcealed;
    if (!h.protectionBit && frameCrc(st->rawHeader, headerBytes, sideInfoBytes) != h.crcWord)
        concealment = kMP3CrcMismatch;
    else if (sideStatus != kMP3Ok)
        concealment = kMP3BadSideInformation;

    // Bit reservoir: keep the last bytes a pointer may reach, then append this frame's main data.
    const bool reservoirHeld = st->mainDataCount >= st->mainDataBegin;
    if (st->mainDataCount > kReservoirBytes) {
        const int dropped = st->mainDataCount - kReservoirBytes;
        std::memmove(st->mainData, st->mainData + dropped, kReservoirBytes);
        st->mainDataCount = kReservoirBytes;
        st->previousDataEnd = std::max(0, st->previousDataEnd - 8 * dropped);
        st->damagedEnd = std::max(0, st->damagedEnd - dropped);
    }
    if (st->mainDataCount + mainDataBytes > static_cast<int>(sizeof st->mainData))
        emptyReservoir(st); // cannot happen with the standard's frame sizes; stay in bounds
    const int dataStart = st->mainDataCount - st->mainDataBegin; // where this frame's data begins
    GetStreamBytes(stream, reinterpret_cast<char*>(st->mainData) + st->mainDataCount, mainDataBytes);
    st->mainDataCount += mainDataBytes;

    st->vbr.isVbr = 0;
    if (hasTag)
        parseVbrHeader(st->vbr, tag, tagHeld);
    const int previousDataEnd = st->previousDataEnd;
    st->previousDataEnd = 0;
    if (!reservoirHeld)
        return kMP3ReservoirMissing;
    if (hasTag) {
        // The VBR information frame stands where audio would, but its data is counts and a
        // table: it yields no samples.
        st->pcmCount = 0;
        return kMP3FrameDecoded;
    }

    // The granules' data lies between the end of the previous frame's and the end of this
    // frame's main data.
    const int heldBits = st->mainDataCount * 8;
    int bitPos = dataStart * 8;
    int frameBits = 0;
    for (int gr = 0; gr < granules; ++gr)
        for (int ch = 0; ch < channels; ++ch)
            frameBits += st->sideInfo[gr][ch].part23Length;
    if (concealment == kMP3NotConcealed && (bitPos < previousDataEnd || bitPos + frameBits > heldBits))
        concealment = kMP3BadSideInformation;
    // Damage found in a granule rarely ends with it: the frames whose data begins in the bytes
    // held with it are taken as damaged too.
    if (concealment == kMP3NotConcealed && dataStart < st->damagedEnd)
        concealment = kMP3BadMainData;

    int32_t work[576];
    int32_t subbands[18 * 32];
    for (int gr = 0; gr < granules; ++gr) {
        // Once a granule is concealed, so is the rest of the frame.
        if (concealment == kMP3NotConcealed) {
            concealment = decodeGranule(st, gr, &bitPos, work);
            if (concealment == kMP3BadMainData)
                st->damagedEnd = st->mainDataCount;
        }
        const bool muted = concealment != kMP3NotConcealed;
        // Without its partner half, a transform half carries its aliasing uncancelled: the tail
        // of the granule before a concealed one, and the first granule decoded after it (or after
        // a gap), are played at half level, so the seam is never louder than the sound.
        const bool halved = muted || st->fadeIn;
        st->fadeIn = muted ? 1 : 0;
        for (int ch = 0; ch < channels; ++ch) {
            const MP3SideInfo& si = st->sideInfo[gr][ch];
            if (muted) {
                // Silence through the transform: only the previous granule's tail is heard.
                std::fill_n(st->spectrum[ch], 576, 0);
                st->nonZeroBound[ch] = 0;
            }
            const int blockType = !muted && si.winSwitch ? si.blockType : 0;
            ippsMDCTInv_MP3_32s(st->spectrum[ch], subbands, st->overlap[ch], st->nonZeroBound[ch],
                &st->previousTransforms[ch], blockType, !muted && si.winSwitch ? si.mixedBlock : 0);
            if (halved)
                for (int32_t& v : subbands)
                    v /= 2;
            short* out = pcm + gr * 1152 + ch;
            for (int slot = 0; slot < 18; ++slot, out += 64)
                ippsSynthPQMF_MP3_32s16s(
                    subbands + 32 * slot, out, st->synthHistory[ch], &st->synthPosition[ch], 2);
        }
    }
    st->concealed = concealment;
    if (concealment == kMP3NotConcealed)
        st->previousDataEnd = bitPos;
    return kMP3FrameDecoded;
}
