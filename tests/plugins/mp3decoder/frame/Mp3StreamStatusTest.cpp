// The ring and the frame decoder's statuses: what each call returns and where it leaves the read
// index, on small crafted streams.
#include "Mp3DecodeStream.h"
#include "Mp3FrameDecoder.h"
#include "Mp3Primitives.h"
#include "Mp3TestFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Decoder {
    std::unique_ptr<MP3BitStream> ring = std::make_unique<MP3BitStream>();
    std::unique_ptr<MP3DecoderState> state = std::make_unique<MP3DecoderState>();
    std::vector<short> pcm = std::vector<short>(kMP3MaxPcmPerFrame);
    Decoder() { InitMP3Decoder(state.get(), ring.get(), 1); }
    int put(const std::vector<uint8_t>& bytes)
    {
        return PutStreamBytes(
            ring.get(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    int decode() { return DecodeMP3Frame(ring.get(), pcm.data(), state.get()); }
    int held() { return StreamBytesRemaining(ring.get()); }
};

TEST(Mp3Ring, HoldsOneUnreadByteAndWrapsAround)
{
    Decoder d;
    EXPECT_EQ(d.held(), 0);
    EXPECT_EQ(d.ring->readIndex, d.ring->writeIndex);
    std::vector<uint8_t> three = { 1, 2, 3 };
    EXPECT_EQ(d.put(three), 3);
    char out[4] = {};
    EXPECT_EQ(GetStreamBytes(d.ring.get(), out, 2), 2);
    // One byte left: read and write index name the same byte, but the ring is not empty.
    EXPECT_EQ(d.held(), 1);
    EXPECT_EQ(d.ring->readIndex, d.ring->writeIndex);
    EXPECT_EQ(GetStreamBytes(d.ring.get(), out, 4), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(d.held(), 0);
    EXPECT_EQ(GetStreamBytes(d.ring.get(), out, 4), 0);

    // Fill to capacity, across the end of the buffer.
    std::vector<uint8_t> big(MP3BitStream::kSize + 10);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 13);
    EXPECT_EQ(d.put(big), MP3BitStream::kSize);
    EXPECT_EQ(d.held(), MP3BitStream::kSize);
    EXPECT_EQ(d.put(three), 0);
    std::vector<char> back(MP3BitStream::kSize);
    EXPECT_EQ(GetStreamBytes(d.ring.get(), back.data(), MP3BitStream::kSize), MP3BitStream::kSize);
    for (int i = 0; i < MP3BitStream::kSize; ++i)
        ASSERT_EQ(static_cast<uint8_t>(back[static_cast<size_t>(i)]), big[static_cast<size_t>(i)]) << i;
}

TEST(Mp3Sync, FindsTheRealSyncBehindBytesEndingInOnes)
{
    // 0x3F before the true frame: a lenient sync test would lock on it and lose the frame.
    for (uint8_t before : { uint8_t(0x3F), uint8_t(0xFF), uint8_t(0x0F), uint8_t(0x00) }) {
        SCOPED_TRACE(int(before));
        Decoder d;
        std::vector<uint8_t> bytes = { 0x12, before };
        mp3test::append(bytes, mp3test::toneFrame());
        d.put(bytes);
        EXPECT_TRUE(SeekMP3Sync(d.ring.get()));
        // FF FF is a sync pattern itself: it is refused as a header and costs one byte, not the frame.
        const int skipped = before == 0xFF ? 1 : 2;
        EXPECT_EQ(d.held(), static_cast<int>(bytes.size()) - skipped);
        if (before == 0xFF) {
            EXPECT_EQ(d.decode(), kMP3BadHeader);
        }
        EXPECT_EQ(d.decode(), kMP3FrameDecoded);
        EXPECT_EQ(d.held(), 0);
    }
}

TEST(Mp3Sync, NoSyncEmptiesTheRingButKeepsATrailingFF)
{
    Decoder d;
    d.put({ 0x00, 0x11, 0xFF, 0x22, 0xFF });
    EXPECT_EQ(d.decode(), kMP3NoSync);
    EXPECT_EQ(d.held(), 1); // the 0xFF may start a sync that arrives with the next fill
    const std::vector<uint8_t> frame = mp3test::toneFrame();
    d.put(std::vector<uint8_t>(frame.begin() + 1, frame.end()));
    EXPECT_EQ(d.decode(), kMP3FrameDecoded);
}

TEST(Mp3Decode, StatusAndReadIndexTable)
{
    const std::vector<uint8_t> frame = mp3test::toneFrame();
    auto withHeaderByte = [&](int byte, uint8_t value) {
        std::vector<uint8_t> f = frame;
        f[static_cast<size_t>(byte)] = value;
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
        int heldAfter; // bytes left in the ring
    };
    const int n = static_cast<int>(frame.size());
    const std::vector<Case> cases = {
        { "empty ring", {}, kMP3NeedMoreData, 0 },
        { "first five bytes only", std::vector<uint8_t>(frame.begin(), frame.begin() + 5), kMP3NeedMoreData,
            5 },
        { "frame missing its last byte", std::vector<uint8_t>(frame.begin(), frame.end() - 1),
            kMP3NeedMoreData, n - 1 },
        { "whole frame", frame, kMP3FrameDecoded, 0 },
        { "layer II header", withHeaderByte(1, 0xFD), kMP3BadHeader, n - 1 },
        { "free format (rate 0)", withHeaderByte(2, static_cast<uint8_t>(frame[2] & 0x0F)), kMP3BadHeader,
            n - 1 },
        { "rate index 15", withHeaderByte(2, static_cast<uint8_t>(frame[2] | 0xF0)), kMP3BadHeader, n - 1 },
        { "sampling index 3", withHeaderByte(2, static_cast<uint8_t>(frame[2] | 0x0C)), kMP3BadHeader,
            n - 1 },
        { "no sync at all", { 1, 2, 3, 4, 5, 6, 7 }, kMP3NoSync, 0 },
        { "reservoir not held", mp3test::toneFrame(1, 0, 1, 100), kMP3ReservoirMissing, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d;
        d.put(c.bytes);
        EXPECT_EQ(d.decode(), c.status);
        EXPECT_EQ(d.held(), c.heldAfter);
    }
}

TEST(Mp3Decode, FalseSyncInsideATagIsSkippedAndTheNextFrameDecodes)
{
    // An "ID3" tag whose body holds FF FB ..: a false header that is refused, then the search goes on.
    std::vector<uint8_t> bytes = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 12, 0xFF, 0xFB, 0x00, 0xFF, 0xF2, 0x0C,
        0xFF, 0xFF, 0xFF, 0, 0, 0 };
    mp3test::append(bytes, mp3test::toneFrame());
    Decoder d;
    d.put(bytes);
    int decoded = 0;
    for (int i = 0; i < 20 && d.held() > 0; ++i) {
        const int status = d.decode();
        ASSERT_TRUE(status == kMP3FrameDecoded || status == kMP3BadHeader || status == kMP3NeedMoreData)
            << status;
        decoded += status == kMP3FrameDecoded;
        if (status == kMP3NeedMoreData)
            break;
    }
    EXPECT_EQ(decoded, 1);
}

TEST(Mp3Decode, SecondFrameDrawsOnTheReservoirOfTheFirst)
{
    // A stream that starts with a frame needing 100 reservoir bytes: 102, and the next frames decode.
    std::vector<uint8_t> bytes = mp3test::toneFrame(1, 0, 1, 100);
    mp3test::append(bytes, mp3test::toneFrame(1, 0, 2));
    mp3test::append(bytes, mp3test::toneFrame(1, 0, 3));
    Decoder d;
    d.put(bytes);
    EXPECT_EQ(d.decode(), kMP3ReservoirMissing);
    EXPECT_EQ(d.decode(), kMP3FrameDecoded);
    EXPECT_EQ(d.decode(), kMP3FrameDecoded);
    EXPECT_EQ(d.decode(), kMP3NeedMoreData);
}

// Bytes skipped on the way to the next sync (plain bytes, or a header that is refused) leave the
// reservoir empty: a frame behind the gap must not draw on the bytes of the frames before it.
TEST(Mp3Decode, SkippedBytesEmptyTheReservoir)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> gap;
        int secondStatus;
    };
    const Case cases[] = {
        { "no gap", {}, kMP3FrameDecoded },
        { "plain bytes", { 0x12, 0x34, 0x56 }, kMP3ReservoirMissing },
        { "a layer II header", { 0xFF, 0xFD, 0x90, 0x00 }, kMP3ReservoirMissing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = mp3test::toneFrame(1, 0, 1);
        mp3test::append(bytes, c.gap);
        mp3test::append(bytes, mp3test::toneFrame(1, 0, 2, 100));
        Decoder d;
        d.put(bytes);
        EXPECT_EQ(d.decode(), kMP3FrameDecoded);
        int status = d.decode();
        while (status == kMP3BadHeader)
            status = d.decode();
        EXPECT_EQ(status, c.secondStatus);
        EXPECT_EQ(d.held(), 0);
    }
}

std::vector<uint8_t> xingFrame(uint32_t flags, int versionId = 1, int channelMode = 0)
{
    std::vector<uint8_t> frame = mp3test::toneFrame(versionId, channelMode, 0);
    const size_t sideInfo = versionId ? (channelMode == 3 ? 17 : 32) : (channelMode == 3 ? 9 : 17);
    std::vector<uint8_t> body = { 'X', 'i', 'n', 'g', 0, 0, 0, static_cast<uint8_t>(flags) };
    if (flags & 1)
        body.insert(body.end(), { 0x00, 0x00, 0x12, 0x34 });
    if (flags & 2)
        body.insert(body.end(), { 0x00, 0x10, 0x00, 0x00 });
    if (flags & 4)
        for (int i = 0; i < 100; ++i)
            body.push_back(static_cast<uint8_t>(i * 2));
    if (flags & 8)
        body.insert(body.end(), { 0x00, 0x00, 0x00, 0x4E });
    // Side information of a silent frame (all zero) followed by the VBR header.
    std::fill(frame.begin() + 4, frame.end(), 0);
    const size_t room = frame.size() - 4 - sideInfo;
    std::copy_n(body.begin(), std::min(room, body.size()), frame.begin() + 4 + static_cast<long>(sideInfo));
    return frame;
}

TEST(Mp3Decode, VbrHeaderFieldsFollowTheirFlags)
{
    struct Case {
        uint32_t flags;
        int isVbr, frames, bytes, toc10, quality;
    };
    for (const Case& c : { Case { 0x0F, 1, 0x1234, 0x100000, 20, 0x4E }, Case { 0x02, 1, 0, 0x100000, 0, 0 },
             Case { 0x04, 0, 0, 0, 20, 0 }, Case { 0x00, 0, 0, 0, 0, 0 } }) {
        SCOPED_TRACE(c.flags);
        Decoder d;
        d.put(xingFrame(c.flags));
        EXPECT_EQ(d.decode(), kMP3FrameDecoded);
        EXPECT_EQ(d.state->vbr.isVbr, c.isVbr);
        EXPECT_EQ(d.state->vbr.flags, static_cast<int>(c.flags));
        EXPECT_EQ(d.state->vbr.frameCount, c.frames);
        EXPECT_EQ(d.state->vbr.byteCount, c.bytes);
        EXPECT_EQ(d.state->vbr.toc[10], c.toc10);
        EXPECT_EQ(d.state->vbr.quality, c.quality);
    }
    // A tiny LSF mono frame (8 kbit/s at 22.05 kHz: 26 bytes) cannot hold the table of contents:
    // the fields beyond its data stay zero and nothing is read past the frame.
    mp3w::FramePlan plan;
    plan.header = mp3w::makeHeader(0, 0, 1, 3);
    std::vector<uint8_t> tiny = mp3w::writeFrame(plan, nullptr);
    ASSERT_EQ(tiny.size(), 26u);
    const uint8_t head[] = { 'X', 'i', 'n', 'g', 0, 0, 0, 0x0F, 0, 0, 0, 9 };
    std::copy(std::begin(head), std::end(head), tiny.begin() + 4 + 9);
    Decoder d;
    d.put(tiny);
    EXPECT_EQ(d.decode(), kMP3FrameDecoded);
    EXPECT_EQ(d.state->vbr.flags, 0x0F);
    EXPECT_EQ(d.state->vbr.frameCount, 9);
    EXPECT_EQ(d.state->vbr.byteCount, 0);
    EXPECT_EQ(d.state->vbr.quality, 0);
}

// Where a test puts the information tag of a frame: no CRC; a CRC, with the tag where encoders
// write it (behind four header bytes and the side information, as without a CRC); a CRC, with
// the tag behind it.
enum class TagPlace { NoCrc, CrcWritersPlace, CrcBehindIt };

// An information frame of the given kind: the side information zeros, the tag `magic` with
// xingFrame's fields.
std::vector<uint8_t> infoFrame(const char* magic, int versionId, int channelMode, TagPlace place)
{
    std::vector<uint8_t> frame = xingFrame(0x0F, versionId, channelMode);
    const size_t sideInfo = versionId ? (channelMode == 3 ? 17 : 32) : (channelMode == 3 ? 9 : 17);
    const size_t at = 4 + sideInfo;
    std::copy_n(magic, 4, frame.begin() + static_cast<long>(at));
    if (place != TagPlace::NoCrc)
        frame[1] &= 0xFE; // the protection bit cleared: a CRC follows the header
    if (place == TagPlace::CrcBehindIt) {
        std::copy_backward(frame.begin() + static_cast<long>(at), frame.end() - 2, frame.end());
        frame[at] = 0;
        frame[at + 1] = 0;
    }
    return frame;
}

// The VBR information frame ("Xing"; "Info" when written for a constant rate) stands where an
// audio frame would but holds no audio: it yields no samples, with or without a CRC, and only
// "Xing" marks the stream as variable-rate, with its counts read. The audio frame after it
// decodes as usual.
TEST(Mp3Decode, InformationFramesYieldNoSamples)
{
    struct Case {
        int versionId, channelMode;
        TagPlace place;
    };
    const Case cases[] = {
        { 1, 0, TagPlace::NoCrc },
        { 1, 0, TagPlace::CrcWritersPlace },
        { 1, 3, TagPlace::CrcWritersPlace },
        { 0, 1, TagPlace::CrcWritersPlace },
        { 0, 3, TagPlace::CrcWritersPlace },
        { 1, 0, TagPlace::CrcBehindIt },
        { 0, 3, TagPlace::CrcBehindIt },
    };
    for (const Case& c : cases) {
        for (const char* magic : { "Xing", "Info" }) {
            SCOPED_TRACE(std::string(magic) + " version " + std::to_string(c.versionId) + " mode "
                + std::to_string(c.channelMode) + " place " + std::to_string(static_cast<int>(c.place)));
            Decoder d;
            d.put(infoFrame(magic, c.versionId, c.channelMode, c.place));
            d.put(mp3test::toneFrame(c.versionId, c.channelMode, 3));
            EXPECT_EQ(d.decode(), kMP3FrameDecoded);
            EXPECT_EQ(d.state->pcmCount, 0);
            EXPECT_EQ(d.state->vbr.isVbr, magic[0] == 'X' ? 1 : 0);
            if (magic[0] == 'X') {
                EXPECT_EQ(d.state->vbr.frameCount, 0x1234);
            }
            EXPECT_EQ(d.decode(), kMP3FrameDecoded);
            EXPECT_EQ(d.state->pcmCount, c.versionId ? 2304 : 1152);
        }
    }
}

// Feeding the same stream in pieces of any size, wrapping the ring, gives the same PCM.
TEST(Mp3Decode, PcmDoesNotDependOnHowTheRingIsFed)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < 40; ++i)
        mp3test::append(stream, mp3test::toneFrame(1, i % 2 ? 1 : 0, i));
    auto decodeAll = [&](size_t chunk) {
        Decoder d;
        std::vector<short> out;
        mp3::decodeStream(*d.ring, *d.state, d.pcm.data(),
            mp3::BufferFeed(*d.ring, stream.data(), stream.size(), chunk), [&](int status) {
                if (status == kMP3FrameDecoded)
                    out.insert(out.end(), d.pcm.begin(), d.pcm.begin() + d.state->pcmCount);
                return true;
            });
        return out;
    };
    const std::vector<short> reference = decodeAll(stream.size());
    ASSERT_EQ(reference.size(), 40u * 2304u);
    for (size_t chunk : { size_t(1), size_t(7), size_t(300), size_t(4096) })
        EXPECT_EQ(decodeAll(chunk), reference) << chunk;

    // Start the ring near its end so that frames straddle the wrap.
    Decoder d;
    std::vector<uint8_t> filler(MP3BitStream::kSize - 100, 0);
    d.put(filler);
    std::vector<char> sink(filler.size());
    GetStreamBytes(d.ring.get(), sink.data(), static_cast<int>(filler.size()));
    d.put(std::vector<uint8_t>(stream.begin(), stream.begin() + 20000));
    std::vector<short> out;
    while (d.decode() == kMP3FrameDecoded)
        out.insert(out.end(), d.pcm.begin(), d.pcm.begin() + d.state->pcmCount);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), reference.begin()));
}

} // namespace

namespace {

// Overwrites n bits at bit position `at` of the side information, which follows the header (4
// bytes, 6 with a CRC word).
void setSideInfoBits(std::vector<uint8_t>& frame, int at, int n, uint32_t value, int headerBytes = 4)
{
    for (int i = 0; i < n; ++i) {
        const int bit = 8 * headerBytes + at + i;
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit & 7));
        const bool one = (value >> (n - 1 - i)) & 1;
        uint8_t& byte = frame[static_cast<size_t>(bit >> 3)];
        byte = static_cast<uint8_t>(one ? byte | mask : byte & ~mask);
    }
}

uint32_t sideInfoBits(const std::vector<uint8_t>& frame, int at, int n, int headerBytes = 4)
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int bit = 8 * headerBytes + at + i;
        value = value << 1 | ((frame[static_cast<size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1);
    }
    return value;
}

// MPEG-1 stereo side information: main_data_begin 9, private 3, scfsi 8, then per granule and
// channel 59 bits: part2_3_length 12, big_values 9, global_gain 8, scalefac_compress 4,
// window switching 1, table selects 15, region counts 4 + 3, preflag, scale, count1 table.
constexpr int kGranuleChannelBits = 59;
int fieldAt(int gr, int ch, int offsetInRecord)
{
    return 20 + (gr * 2 + ch) * kGranuleChannelBits + offsetInRecord;
}

TEST(Mp3Decode, HostileSideInformationStaysInsideTheGranule)
{
    struct Case {
        const char* name;
        int offset; // within the granule-channel record
        int bits;
        uint32_t value;
    };
    const Case cases[] = {
        { "big_values 511", 12, 9, 511 },
        { "part2_3_length beyond the main data", 0, 12, 4095 },
        { "region counts past band 22", 49, 7, 0x7F },
        { "window switching with block type 0", 33, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int target = 0; target < 4; ++target) {
            std::vector<uint8_t> frame = mp3test::toneFrame(1, 0, target);
            setSideInfoBits(frame, fieldAt(target / 2, target % 2, c.offset), c.bits, c.value);
            Decoder d;
            d.put(frame);
            EXPECT_EQ(d.decode(), kMP3FrameDecoded);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_LE(d.state->nonZeroBound[ch], 576);
        }
    }
}

TEST(Mp3Decode, AGranuleWithoutDataLeavesNoStaleSpectrum)
{
    std::vector<uint8_t> loud = mp3test::toneFrame(1, 0, 5);
    std::vector<uint8_t> empty = loud;
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < 2; ++ch)
            setSideInfoBits(empty, fieldAt(gr, ch, 0), 21, 0); // part2_3_length and big_values 0
    Decoder d;
    d.put(loud);
    d.put(empty);
    ASSERT_EQ(d.decode(), kMP3FrameDecoded);
    ASSERT_EQ(d.decode(), kMP3FrameDecoded);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(d.state->nonZeroBound[ch], 0);
        for (int i = 0; i < 576; ++i)
            ASSERT_EQ(d.state->spectrum[ch][i], 0) << ch << " " << i;
    }
}

// The PCM and the concealment marks of a stream of whole frames.
struct DecodedFrames {
    std::vector<short> pcm;
    std::vector<int> concealed; // per frame decoded
};

DecodedFrames decodeFrames(const std::vector<std::vector<uint8_t>>& frames)
{
    Decoder d;
    for (const std::vector<uint8_t>& frame : frames)
        d.put(frame);
    DecodedFrames out;
    for (int status = d.decode(); status != kMP3NeedMoreData; status = d.decode()) {
        EXPECT_EQ(status, kMP3FrameDecoded);
        if (status != kMP3FrameDecoded)
            break;
        out.pcm.insert(out.pcm.end(), d.pcm.begin(), d.pcm.begin() + d.state->pcmCount);
        out.concealed.push_back(d.state->concealed);
    }
    return out;
}

int peakOf(const std::vector<short>& pcm)
{
    int peak = 0;
    for (short v : pcm)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// A frame whose side information or decoded values cannot be what an encoder wrote is decoded as
// silence in step with the stream: it still yields its samples, so what follows keeps its time;
// it says why; nothing plays louder than the clean stream; the frames around it decode as before.
TEST(Mp3Decode, ImpossibleFramesAreConcealedInStep)
{
    constexpr int kFrames = 24;
    // Late enough that the stream has shown its granules end where their lengths say.
    constexpr int kDamaged = 20;
    using Damage = std::function<void(std::vector<uint8_t>&, int headerBytes)>;
    auto field = [](int gr, int ch, int offset, int bits, uint32_t value) -> Damage {
        return [=](std::vector<uint8_t>& f, int headerBytes) {
            setSideInfoBits(f, fieldAt(gr, ch, offset), bits, value, headerBytes);
        };
    };
    auto lengthChange = [](int gr, int ch, int bits) -> Damage {
        return [=](std::vector<uint8_t>& f, int headerBytes) {
            const uint32_t length = sideInfoBits(f, fieldAt(gr, ch, 0), 12, headerBytes);
            setSideInfoBits(f, fieldAt(gr, ch, 0), 12, length + static_cast<uint32_t>(bits), headerBytes);
        };
    };
    struct Case {
        const char* name;
        bool crc;
        Damage damage;
        int why;
    };
    const Case cases[] = {
        // Plausible on its own: only the CRC tells.
        { "global gain 151 under a CRC", true, field(0, 0, 21, 8, 151), kMP3CrcMismatch },
        { "big_values 300", false, field(1, 0, 12, 9, 300), kMP3BadSideInformation },
        // The first two bits of table_select[0] (7) become the block type: 0.
        { "window switching with block type 0", false, field(0, 1, 33, 1, 1), kMP3BadSideInformation },
        { "table 4 for the first region", false, field(0, 0, 34, 5, 4), kMP3BadSideInformation },
        { "part2_3_length past the main data", false, field(1, 1, 0, 12, 4095), kMP3BadSideInformation },
        // 381 bytes of main data a frame: 378 back is inside the previous frame's data.
        { "main data beginning inside the previous frame's", false,
            [](std::vector<uint8_t>& f, int headerBytes) { setSideInfoBits(f, 0, 9, 378, headerBytes); },
            kMP3BadSideInformation },
        { "global gain 255", false, field(0, 0, 21, 8, 255), kMP3BadMainData },
        { "codes running past the granule's length", false, lengthChange(0, 0, -16), kMP3BadMainData },
        // Eight zero bits of padding: the next quadruple's code and signs take nine.
        { "codes ending before the granule's length", false, lengthChange(1, 1, 8), kMP3BadMainData },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < kFrames; ++i)
            frames.push_back(mp3test::toneFrame(1, 0, i, 0, c.crc));
        const DecodedFrames clean = decodeFrames(frames);
        ASSERT_EQ(clean.concealed, std::vector<int>(kFrames, kMP3NotConcealed));
        c.damage(frames[kDamaged], c.crc ? 6 : 4);
        const DecodedFrames damaged = decodeFrames(frames);
        ASSERT_EQ(damaged.pcm.size(), clean.pcm.size());
        std::vector<int> expected(kFrames, kMP3NotConcealed);
        expected[kDamaged] = c.why;
        EXPECT_EQ(damaged.concealed, expected);
        EXPECT_LE(peakOf(damaged.pcm), peakOf(clean.pcm));
        const size_t frameEnd = size_t(kDamaged + 1) * 2304;
        EXPECT_TRUE(
            std::equal(damaged.pcm.begin(), damaged.pcm.begin() + kDamaged * 2304, clean.pcm.begin()));
        // One frame on, the transform's overlap from the concealed frame has passed.
        EXPECT_TRUE(std::equal(damaged.pcm.begin() + long(frameEnd) + 2304, damaged.pcm.end(),
            clean.pcm.begin() + long(frameEnd) + 2304));
    }
}

// Codes that end away from the granule's length in every frame are an encoder's habit (stuffing
// bits), not damage: such a stream plays whole.
TEST(Mp3Decode, StuffingInEveryGranuleIsNoDamage)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 40; ++i) {
        frames.push_back(mp3test::toneFrame(1, 0, i));
        const uint32_t length = sideInfoBits(frames.back(), fieldAt(1, 1, 0), 12);
        setSideInfoBits(frames.back(), fieldAt(1, 1, 0), 12, length + 8);
    }
    const DecodedFrames decoded = decodeFrames(frames);
    EXPECT_EQ(decoded.concealed, std::vector<int>(40, kMP3NotConcealed));
    EXPECT_EQ(decoded.pcm.size(), 40u * 2304u);
}

// Big values that run out of bits in the first region leave zeros behind them, never what the
// spectrum held before (another granule's requantised values, read as huge quantised ones).
TEST(Mp3Decode, BigValuesCutShortLeaveNoStaleValues)
{
    MP3FrameHeader header = mp3w::makeHeader(1, 0, 9, 0);
    MP3SideInfo si {};
    si.bigValues = 100;
    si.tableSelect[0] = si.tableSelect[1] = si.tableSelect[2] = 1;
    const unsigned char bits[4] = { 0x80, 0, 0, 0 }; // one code "1": the pair (0, 0)
    std::vector<int32_t> spectrum(576, 7777);
    const unsigned char* p = bits;
    int offset = 0;
    int bound = -1;
    EXPECT_EQ(
        ippsHuffmanDecode_MP3_1u32s(&p, &offset, spectrum.data(), &bound, &si, &header, 1), kMP3OutOfBits);
    for (int i = 0; i < 576; ++i)
        ASSERT_EQ(spectrum[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(bound, 0);
}

} // namespace
