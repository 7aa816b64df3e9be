// Frames from the syntax-level writer, with what encoders never write (mixed blocks, intensity
// stereo in MPEG-1 and LSF, every Huffman table, scfsi, preflag, CRC): the decoder's side
// information, scale factors and Huffman output must equal what was written, and the decoded PCM
// must match the reference decoder.
#include "Mp3DecodeStream.h"
#include "Mp3FrameWriter.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"
#include "PcmCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

struct Variant {
    const char* name;
    int versionId;
    int samplingIndex;
    int channelMode;
    int modeExtension;
    int blockMode; // 0 long only, 1 any block type, 2 mixed short blocks
    bool crc;
};

const Variant kVariants[] = {
    { "mpeg1_long_stereo", 1, 0, 0, 0, 0, false },
    { "mpeg1_switching_ms", 1, 1, 1, 2, 1, true },
    { "mpeg1_mixed_stereo", 1, 2, 0, 0, 2, false },
    { "mpeg1_intensity", 1, 0, 1, 1, 1, false },
    { "mpeg1_intensity_ms_mixed", 1, 0, 1, 3, 2, false },
    { "mpeg1_intensity_ms", 1, 1, 1, 3, 1, false },
    { "mpeg1_intensity_mixed", 1, 2, 1, 1, 2, false },
    { "mpeg1_mono_mixed", 1, 1, 3, 0, 2, true },
    { "lsf_long_stereo", 0, 0, 0, 0, 0, false },
    { "lsf_mixed_ms", 0, 1, 1, 2, 2, false },
    { "lsf_intensity", 0, 2, 1, 1, 1, false },
    { "lsf_intensity_ms_mixed", 0, 0, 1, 3, 2, true },
    { "lsf_intensity_ms_long", 0, 0, 1, 3, 0, false },
    { "lsf_mono_switching", 0, 1, 3, 0, 1, false },
};

int maxValueOf(int table)
{
    const mp3::HuffTable& t = mp3::kHuffPairTables[table];
    return t.linbits ? 15 + std::min((1 << t.linbits) - 1, 40) : std::max(t.xlen - 1, 0);
}

int pickTable(std::mt19937& rng)
{
    static const int usable[] = { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22,
        23, 24, 25, 26, 27, 28, 29, 30, 31 };
    return usable[rng() % (sizeof usable / sizeof usable[0])];
}

int scaleFactorLimit(int slen)
{
    return (1 << slen) - 1;
}

// Fills one granule and channel with random but encodable content.
void fillGranule(std::mt19937& rng, const Variant& v, mp3w::FramePlan& plan, int gr, int ch,
    bool intensityChannel, bool forOracle)
{
    mp3w::GranuleChannel& gc = plan.granule[gr][ch];
    MP3SideInfo& si = gc.sideInfo;
    si = MP3SideInfo {};
    si.globalGain = 125 + static_cast<int>(rng() % 20);
    si.sfScale = static_cast<int>(rng() % 2);
    si.count1TableSelect = static_cast<int>(rng() % 2);
    if (v.blockMode == 2 || (v.blockMode == 1 && rng() % 2)) {
        si.winSwitch = 1;
        si.blockType = v.blockMode == 2 ? 2 : 1 + static_cast<int>(rng() % 3);
        si.mixedBlock = v.blockMode == 2 ? 1 : 0;
        for (int& g : si.subBlockGain)
            g = static_cast<int>(rng() % 3);
        si.region0Count = (si.blockType == 2 && !si.mixedBlock) ? 8 : 7;
        si.region1Count = 20 - si.region0Count;
    } else {
        si.region0Count = static_cast<int>(rng() % 16);
        si.region1Count = static_cast<int>(rng() % 8);
    }
    // In joint stereo both channels share the block layout.
    if (ch == 1 && v.channelMode == 1) {
        const MP3SideInfo& left = plan.granule[gr][0].sideInfo;
        si.winSwitch = left.winSwitch;
        si.blockType = left.blockType;
        si.mixedBlock = left.mixedBlock;
        si.region0Count = left.region0Count;
        si.region1Count = left.region1Count;
    }
    for (int& t : si.tableSelect)
        t = pickTable(rng);
    if (si.winSwitch)
        si.tableSelect[2] = 0;

    const int row = v.versionId * 3 + v.samplingIndex;
    const int16_t* sfbLong = mp3::_ipp_pMP3SfbTableLong[row];
    // Intensity channel: few non-zero lines so that most bands carry intensity positions.
    const int bigEnd
        = intensityChannel ? 2 * static_cast<int>(rng() % 20) : 2 * static_cast<int>(rng() % 200);
    const int region1
        = si.winSwitch ? (si.blockType == 2 ? 36 : sfbLong[8]) : sfbLong[std::min(si.region0Count + 1, 22)];
    const int region2 = si.winSwitch ? 576 : sfbLong[std::min(si.region0Count + si.region1Count + 2, 22)];
    for (int i = 0; i < bigEnd; ++i) {
        const int region = i < region1 ? 0 : (i < std::max(region2, region1) ? 1 : 2);
        const int limit = maxValueOf(si.tableSelect[region]);
        const int magnitude
            = limit ? static_cast<int>(rng() % static_cast<unsigned>(std::min(limit, 20) + 1)) : 0;
        gc.values[i] = rng() % 2 ? -magnitude : magnitude;
    }
    const int quads = intensityChannel ? 0 : static_cast<int>(rng() % 20);
    for (int i = bigEnd; i < std::min(bigEnd + 4 * quads, 576); ++i)
        gc.values[i] = static_cast<int>(rng() % 3) - 1;

    // Scale factors within the field widths of the chosen scalefac_compress.
    MP3ScaleFactors& sf = gc.scaleFactors;
    sf = MP3ScaleFactors {};
    if (v.versionId == 1) {
        si.sfCompress = static_cast<int>(rng() % 16);
        si.preFlag = static_cast<int>(rng() % 2);
        const int l1 = scaleFactorLimit(mp3::kSlenMpeg1[si.sfCompress][0]);
        const int l2 = scaleFactorLimit(mp3::kSlenMpeg1[si.sfCompress][1]);
        // Intensity positions run 0..7 (7: no intensity); 8..15 have no meaning, keep clear of them.
        const unsigned cap = intensityChannel ? 8 : 16;
        for (int b = 0; b < 21; ++b)
            sf.longSf[b] = static_cast<signed char>(
                rng() % std::min(cap, static_cast<unsigned>((b < 11 ? l1 : l2) + 1)));
        for (int b = 0; b < 12; ++b)
            for (int w = 0; w < 3; ++w)
                sf.shortSf[b][w] = static_cast<signed char>(
                    rng() % std::min(cap, static_cast<unsigned>((b < 6 ? l1 : l2) + 1)));
        if (si.winSwitch && si.blockType == 2 && si.mixedBlock) {
            for (int b = 0; b < 8; ++b)
                sf.longSf[b] = static_cast<signed char>(rng() % std::min(cap, static_cast<unsigned>(l1 + 1)));
            for (int b = 8; b < 21; ++b)
                sf.longSf[b] = 0;
        }
    } else {
        si.sfCompress = intensityChannel ? static_cast<int>(rng() % 510) : static_cast<int>(rng() % 512);
        if (intensityChannel && forOracle) {
            // Field widths of at least 2 bits and positions 0..1: never the "no intensity" mark,
            // whichever way a decoder reads it (see DecodedPcmMatchesTheReferenceDecoder).
            const int a = 2 + static_cast<int>(rng() % 3);
            const int b = 2 + static_cast<int>(rng() % 4);
            const int c = 2 + static_cast<int>(rng() % 4);
            si.sfCompress = 2 * (36 * a + 6 * b + c) + static_cast<int>(rng() % 2);
        }
        // The writer derives the field widths; factors of 0..1 fit every width >= 1, and width-0
        // fields must be 0, which the writer checks. Keep the factors small and let widths of 0
        // force zeros by retrying.
        for (int b = 0; b < 21; ++b)
            sf.longSf[b] = static_cast<signed char>(rng() % 2);
        for (int b = 0; b < 12; ++b)
            for (int w = 0; w < 3; ++w)
                sf.shortSf[b][w] = static_cast<signed char>(rng() % 2);
    }
}

// Retries random content until the writer accepts it (LSF width-0 fields need zero factors).
std::vector<uint8_t> randomFrame(
    std::mt19937& rng, const Variant& v, mp3w::FramePlan& plan, bool forOracle = false)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        plan = mp3w::FramePlan {};
        plan.header = mp3w::makeHeader(
            v.versionId, v.samplingIndex, v.versionId ? 14 : 14, v.channelMode, v.modeExtension);
        plan.header.protectionBit = v.crc ? 0 : 1;
        const int channels = v.channelMode == 3 ? 1 : 2;
        const int granules = v.versionId ? 2 : 1;
        if (v.versionId)
            for (int ch = 0; ch < channels; ++ch)
                for (int b = 0; b < 4; ++b)
                    plan.scfsi[ch][b] = static_cast<int>(rng() % 2);
        for (int gr = 0; gr < granules; ++gr)
            for (int ch = 0; ch < channels; ++ch)
                fillGranule(rng, v, plan, gr, ch, ch == 1 && (v.modeExtension & 1), forOracle);
        // scfsi only applies to long blocks in both granules.
        if (v.versionId)
            for (int ch = 0; ch < channels; ++ch)
                for (int gr = 0; gr < 2; ++gr)
                    if (plan.granule[gr][ch].sideInfo.winSwitch
                        && plan.granule[gr][ch].sideInfo.blockType == 2)
                        for (int& s : plan.scfsi[ch])
                            s = 0;
        std::string error;
        std::vector<uint8_t> frame = mp3w::writeFrame(plan, &error);
        if (!frame.empty())
            return frame;
    }
    return {};
}

void expectSideInfoEqual(const MP3SideInfo& a, const MP3SideInfo& b)
{
    EXPECT_EQ(a.part23Length, b.part23Length);
    EXPECT_EQ(a.bigValues, b.bigValues);
    EXPECT_EQ(a.globalGain, b.globalGain);
    EXPECT_EQ(a.sfCompress, b.sfCompress);
    EXPECT_EQ(a.winSwitch, b.winSwitch);
    EXPECT_EQ(a.blockType, b.blockType);
    EXPECT_EQ(a.mixedBlock, b.mixedBlock);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(a.tableSelect[r], b.tableSelect[r]) << r;
    for (int w = 0; w < 3 && a.winSwitch; ++w) {
        EXPECT_EQ(a.subBlockGain[w], b.subBlockGain[w]) << w;
    }
    EXPECT_EQ(a.region0Count, b.region0Count);
    EXPECT_EQ(a.region1Count, b.region1Count);
    EXPECT_EQ(a.preFlag, b.preFlag);
    EXPECT_EQ(a.sfScale, b.sfScale);
    EXPECT_EQ(a.count1TableSelect, b.count1TableSelect);
}

TEST(Mp3WriterRoundTrip, ParsedSideInfoScaleFactorsAndValuesEqualWhatWasWritten)
{
    std::mt19937 rng(20261212);
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        for (int n = 0; n < 30; ++n) {
            mp3w::FramePlan plan;
            const std::vector<uint8_t> frame = randomFrame(rng, v, plan);
            ASSERT_FALSE(frame.empty());
            const unsigned char* p = frame.data();
            MP3FrameHeader h {};
            ASSERT_EQ(ippsUnpackFrameHeader_MP3(&p, &h), kMP3Ok);
            EXPECT_EQ(h.crcWord, plan.header.crcWord);
            MP3SideInfo si[2][2];
            int mainDataBegin = -1, privateBits = -1, scfsi[2][4];
            ASSERT_EQ(ippsUnpackSideInfo_MP3(&p, si, &mainDataBegin, &privateBits, scfsi, &h), kMP3Ok);
            const int channels = v.channelMode == 3 ? 1 : 2;
            const int granules = v.versionId ? 2 : 1;
            auto factors = std::make_unique<MP3ScaleFactors[][2]>(2);
            int offset = 0;
            for (int gr = 0; gr < granules; ++gr) {
                for (int ch = 0; ch < channels; ++ch) {
                    SCOPED_TRACE(testing::Message() << "frame " << n << " gr " << gr << " ch " << ch);
                    const mp3w::GranuleChannel& gc = plan.granule[gr][ch];
                    expectSideInfoEqual(si[gr][ch], gc.sideInfo);
                    const unsigned char* start = p;
                    const int startOffset = offset;
                    int used = 0;
                    EXPECT_EQ(ippsUnpackScaleFactors_MP3_1u8s(&p, &offset, factors.get(), &si[gr][ch],
                                  scfsi[ch], &h, gr, ch, si[gr][ch].part23Length, &used),
                        kMP3Ok);
                    const MP3ScaleFactors& got = factors[gr][ch];
                    const bool shortBlocks = gc.sideInfo.winSwitch && gc.sideInfo.blockType == 2;
                    const bool mixed = shortBlocks && gc.sideInfo.mixedBlock;
                    const int longBands = shortBlocks ? (mixed ? (v.versionId ? 8 : 6) : 0) : 21;
                    for (int b = 0; b < longBands; ++b) {
                        // A band reused through scfsi holds granule 0's factor.
                        int expected = gc.scaleFactors.longSf[b];
                        if (gr == 1 && !shortBlocks)
                            for (int g = 0; g < 4; ++g)
                                if (scfsi[ch][g] && b >= mp3::kScfsiBandStart[g]
                                    && b < mp3::kScfsiBandStart[g + 1])
                                    expected = plan.granule[0][ch].scaleFactors.longSf[b];
                        EXPECT_EQ(got.longSf[b], expected) << "long band " << b;
                    }
                    for (int b = mixed ? 3 : 0; shortBlocks && b < 12; ++b) {
                        for (int w = 0; w < 3; ++w) {
                            EXPECT_EQ(got.shortSf[b][w], gc.scaleFactors.shortSf[b][w]) << "short band " << b;
                        }
                    }
                    int32_t values[576];
                    int bound = 0;
                    EXPECT_EQ(ippsHuffmanDecode_MP3_1u32s(&p, &offset, values, &bound, &si[gr][ch], &h,
                                  si[gr][ch].part23Length - used),
                        kMP3Ok);
                    for (int i = 0; i < 576; ++i)
                        ASSERT_EQ(values[i], gc.values[i]) << "line " << i;
                    // Every written bit was consumed.
                    EXPECT_EQ((p - start) * 8 + offset - startOffset, si[gr][ch].part23Length);
                }
            }
        }
    }
}

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Streams of writer frames decoded by us and by a reference decoder (mpg123, float output).
// - LSF intensity positions equal to the largest value of their field are "no intensity" here,
//   as the LSF standard has it; mpg123 takes only 7 as that mark. The generator avoids such
//   positions for this test.
// - Intensity together with middle/side stereo in mixed blocks is compared against ffmpeg's
//   floating-point decoder instead: mpg123 differs there by up to ~5 LSB (MPEG-1) and ~25 LSB
//   (LSF) from both ffmpeg and us. We follow the standard's band rules for mixed blocks: the
//   short part finds its intensity bound per window, the long part takes intensity only when the
//   right channel's whole short part is zero, and every band below a bound (or with the "no
//   intensity" position) gets middle/side. ffmpeg agrees with that to the 16-bit rounding.
//   Without ffmpeg those two streams are skipped.
TEST(Mp3WriterRoundTrip, DecodedPcmMatchesTheReferenceDecoder)
{
    if (std::system("command -v mpg123 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mpg123 not installed";
    const bool haveFfmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    const std::string base = env("LUMEN_BINARY_DIR").empty() ? std::string("/tmp") : env("LUMEN_BINARY_DIR");
    const std::string dir = base + "/fixtures/mp3framewriter";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::mt19937 rng(7);
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const bool ffmpegReference = v.modeExtension == 3 && v.blockMode == 2;
        std::vector<uint8_t> stream;
        for (int n = 0; n < 60; ++n) {
            mp3w::FramePlan plan;
            const std::vector<uint8_t> frame = randomFrame(rng, v, plan, true);
            ASSERT_FALSE(frame.empty());
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        // Generated either way, so that the random streams of later variants stay the same.
        if (ffmpegReference && !haveFfmpeg) {
            std::printf("%-26s skipped: ffmpeg not installed\n", v.name);
            continue;
        }
        const std::string mp3 = dir + "/" + v.name + ".mp3";
        const std::string f32 = dir + "/" + v.name + ".f32";
        {
            std::ofstream out(mp3, std::ios::binary | std::ios::trunc);
            out.write(
                reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        }
        const std::string referenceCommand = ffmpegReference
            ? "ffmpeg -nostdin -v error -y -i '" + mp3 + "' -f f32le '" + f32 + "'"
            : "mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + f32 + "'";
        ASSERT_EQ(std::system(referenceCommand.c_str()), 0);
        std::vector<float> reference;
        ASSERT_TRUE(readFloat32(f32, reference));

        auto ring = std::make_unique<MP3BitStream>();
        auto state = std::make_unique<MP3DecoderState>();
        InitMP3Decoder(state.get(), ring.get(), 1);
        std::vector<short> pcm(kMP3MaxPcmPerFrame);
        std::vector<int16_t> ours;
        const int channels = v.channelMode == 3 ? 1 : 2;
        mp3::BufferFeed feed(*ring, stream.data(), stream.size(), 8192);
        mp3::decodeStream(*ring, *state, pcm.data(), feed, [&](int status) {
            if (status != kMP3FrameDecoded)
                return false;
            for (int i = 0; i < state->pcmCount / 2; ++i)
                for (int c = 0; c < channels; ++c)
                    ours.push_back(pcm[static_cast<size_t>(2 * i + c)]);
            return true;
        });
        EXPECT_EQ(feed.fed(), stream.size());
        const PcmComparison c = comparePcm(ours, reference, channels, 0);
        std::printf("%-26s RMS %.4f LSB  max %.2f LSB  (%ld frames, %s)\n", v.name, c.rmsLsb, c.maxLsb,
            c.comparedFrames, ffmpegReference ? "ffmpeg" : "mpg123");
        EXPECT_GT(c.comparedFrames, 10000);
        EXPECT_LE(c.rmsLsb, 0.30);
        EXPECT_LE(c.maxLsb, 2.0);
    }
}

} // namespace
