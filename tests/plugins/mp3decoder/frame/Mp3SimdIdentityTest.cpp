// Every kernel set the CPU runs (AVX2, AVX-512) must give exactly the baseline's integers: whole
// streams (long, short, mixed and switching blocks, middle/side and intensity stereo, MPEG-1 and
// LSF, values large enough to saturate) and the primitives on extreme inputs are decoded with each
// set and compared bit for bit.
#include "Mp3DecodeStream.h"
#include "Mp3FrameWriter.h"
#include "Mp3Primitives.h"
#include "Mp3Simd.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct StreamKind {
    const char* name;
    int versionId;
    int channelMode;
    int modeExtension;
    int blockMode; // 0 long, 1 long/start/short/stop in turn, 2 mixed short blocks
    int globalGain;
};

const StreamKind kKinds[] = {
    { "mpeg1_long_stereo", 1, 0, 0, 0, 150 },
    { "mpeg1_switching_ms", 1, 1, 2, 1, 160 },
    { "mpeg1_mixed_intensity_ms", 1, 1, 3, 2, 150 },
    { "mpeg1_short_intensity", 1, 1, 1, 1, 140 },
    { "mpeg1_loud_saturating", 1, 1, 2, 1, 250 },
    { "lsf_switching_intensity_ms", 0, 1, 3, 1, 150 },
    { "lsf_mixed_mono", 0, 3, 0, 2, 150 },
};

std::vector<uint8_t> makeStream(const StreamKind& kind, std::mt19937& rng)
{
    std::vector<uint8_t> stream;
    const int granules = kind.versionId ? 2 : 1;
    const int channels = kind.channelMode == 3 ? 1 : 2;
    for (int n = 0; n < 24; ++n) {
        mp3w::FramePlan plan;
        plan.header = mp3w::makeHeader(kind.versionId, 0, 14, kind.channelMode, kind.modeExtension);
        static const int kBlockCycle[4] = { 0, 1, 2, 3 };
        const int blockType = kind.blockMode == 0 ? 0 : kind.blockMode == 2 ? 2 : kBlockCycle[n % 4];
        for (int gr = 0; gr < granules; ++gr) {
            for (int ch = 0; ch < channels; ++ch) {
                mp3w::GranuleChannel& gc = plan.granule[gr][ch];
                MP3SideInfo& si = gc.sideInfo;
                si.globalGain = kind.globalGain + static_cast<int>(rng() % 8);
                si.blockType = blockType;
                si.winSwitch = blockType ? 1 : 0;
                si.mixedBlock = kind.blockMode == 2 ? 1 : 0;
                si.tableSelect[0] = 31; // linbits 13: escapes up to 8206
                si.tableSelect[1] = 13;
                si.tableSelect[2] = 7;
                si.region0Count = 7;
                si.region1Count = 5;
                for (int w = 0; w < 3; ++w)
                    si.subBlockGain[w] = static_cast<int>(rng() % 3);
                // The intensity channel keeps few non-zero lines, so most bands are intensity.
                const bool intensityChannel = ch == 1 && (kind.modeExtension & 1);
                const int lines = intensityChannel ? 40 : (kind.versionId ? 360 : 260);
                for (int i = 0; i < lines; ++i) {
                    const int limit = i < 36 ? 12 : (i < 200 ? 4 : 1);
                    gc.values[i] = static_cast<int>(rng() % static_cast<unsigned>(2 * limit + 1)) - limit;
                }
                if (rng() % 4 == 0)
                    gc.values[rng() % 30] = 8000;
            }
        }
        const std::vector<uint8_t> frame = mp3w::writeFrame(plan, nullptr);
        EXPECT_FALSE(frame.empty()) << kind.name << " frame " << n;
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::vector<short> decodeAll(const std::vector<uint8_t>& stream)
{
    auto ring = std::make_unique<MP3BitStream>();
    auto state = std::make_unique<MP3DecoderState>();
    InitMP3Decoder(state.get(), ring.get(), 1);
    std::vector<short> pcm(kMP3MaxPcmPerFrame);
    std::vector<short> all;
    // Up to the first frame that does not decode.
    mp3::decodeStream(*ring, *state, pcm.data(), mp3::BufferFeed(*ring, stream.data(), stream.size(), 8192),
        [&](int status) {
            if (status != kMP3FrameDecoded)
                return false;
            all.insert(all.end(), pcm.begin(), pcm.begin() + state->pcmCount);
            return true;
        });
    return all;
}

class Mp3SimdIdentity : public testing::Test {
protected:
    void SetUp() override
    {
        if (mp3::bestKernelLevel() == mp3::KernelLevel::Baseline)
            GTEST_SKIP() << "no AVX2 on this CPU: only the baseline kernels exist here";
    }
    void TearDown() override { mp3::setKernelLevel(mp3::bestKernelLevel()); }

    // Runs `run` with the baseline set, then with every faster set the CPU has, and expects
    // equal results.
    template <typename F> static void expectSameWithEverySet(F run)
    {
        ASSERT_TRUE(mp3::setKernelLevel(mp3::KernelLevel::Baseline));
        const auto baseline = run();
        for (const mp3::KernelLevel level : { mp3::KernelLevel::Avx2, mp3::KernelLevel::Avx512 }) {
            if (!mp3::setKernelLevel(level))
                continue;
            SCOPED_TRACE(mp3::kernelLevelName(level));
            EXPECT_TRUE(run() == baseline);
        }
    }
};

TEST_F(Mp3SimdIdentity, StreamsDecodeToTheSamePcm)
{
    std::mt19937 rng(11);
    for (const StreamKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint8_t> stream = makeStream(kind, rng);
        ASSERT_GT(decodeAll(stream).size(), 10000u);
        expectSameWithEverySet([&] { return decodeAll(stream); });
    }
}

// Subband samples anywhere in the 32-bit range (the frame decoder never passes more than
// +-kMP3SampleLimit, but the primitive clamps whatever it gets) and at the limits.
TEST_F(Mp3SimdIdentity, SynthesisMatchesOnExtremeInput)
{
    std::mt19937 rng(5);
    std::vector<int32_t> input(32 * 400);
    for (size_t i = 0; i < input.size(); ++i) {
        switch (i / 32 % 4) {
        case 0:
            input[i] = static_cast<int32_t>(rng());
            break;
        case 1:
            input[i] = (rng() & 1) ? kMP3SampleLimit : -kMP3SampleLimit;
            break;
        case 2:
            input[i] = static_cast<int32_t>(rng() % 2000001) - 1000000;
            break;
        default:
            input[i] = (i & 1) ? INT32_MAX : INT32_MIN + 1;
            break;
        }
    }
    // Strides 1 (mono into its own buffer), 2 (interleaved stereo) and 3.
    for (const int stride : { 1, 2, 3 }) {
        SCOPED_TRACE(stride);
        expectSameWithEverySet([&] {
            std::vector<int32_t> history(1024, 0);
            int position = 0;
            std::vector<short> pcm(input.size() * static_cast<size_t>(stride));
            for (size_t slot = 0; slot < input.size() / 32; ++slot)
                EXPECT_EQ(ippsSynthPQMF_MP3_32s16s(input.data() + 32 * slot,
                              pcm.data() + 32 * static_cast<size_t>(stride) * slot, history.data(), &position,
                              stride),
                    kMP3Ok);
            return std::make_pair(pcm, history);
        });
    }
}

// Requantised spectra at full range through every block type, with overlap carried on.
TEST_F(Mp3SimdIdentity, HybridTransformMatchesAtFullRange)
{
    std::mt19937 rng(9);
    expectSameWithEverySet([&] {
        std::mt19937 local = rng;
        std::vector<int32_t> overlap(576, 0);
        std::vector<int32_t> outputs;
        int previous = 0;
        for (int granule = 0; granule < 64; ++granule) {
            std::vector<int32_t> spectrum(576);
            const int bound = static_cast<int>(local() % 577);
            for (int i = 0; i < bound; ++i)
                spectrum[static_cast<size_t>(i)] = (granule % 3 == 0)
                    ? ((local() & 1) ? kMP3SampleLimit : -kMP3SampleLimit)
                    : static_cast<int32_t>(local() % (2u * kMP3SampleLimit + 1)) - kMP3SampleLimit;
            const int blockType = granule % 4;
            const int mixed = blockType == 2 && granule % 8 == 2;
            std::vector<int32_t> out(576);
            EXPECT_EQ(ippsMDCTInv_MP3_32s(
                          spectrum.data(), out.data(), overlap.data(), bound, &previous, blockType, mixed),
                kMP3Ok);
            outputs.insert(outputs.end(), out.begin(), out.end());
        }
        return outputs;
    });
}

} // namespace
