// Copy and fill at every alignment, the resamplers' phase carried between blocks, and block
// statistics.
#include "reader/dsp/SampleFill16s.h"
#include "reader/dsp/copy/DspBlockStats.h"
#include "reader/dsp/copy/DspCopyFill.h"
#include "reader/dsp/copy/DspResample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
// Fills every destination before a call, so an element still holding it was not written. This
// works because no source or expected output value in these tests equals it.
constexpr std::int16_t kGuard = 0x5A5A;

TEST(CopyTest, CopyAndFillAtEveryAlignmentStopAtTheLength)
{
    // The furthest write ends at offset 1 plus length 17, element 18, so at least six guards
    // remain behind it to show an overrun.
    Samples source(24);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::int16_t>(1000 + i);
    for (int length = 1; length <= 17; ++length) {
        // Offsets count 16-bit elements, so 1 moves an address by two bytes; the four pairs cover
        // source and destination aligned alike and differently.
        for (int sourceOffset = 0; sourceOffset < 2; ++sourceOffset) {
            for (int destinationOffset = 0; destinationOffset < 2; ++destinationOffset) {
                Samples destination(24, kGuard);
                ASSERT_EQ(dsp::dspCopy_16s(
                              source.data() + sourceOffset, destination.data() + destinationOffset, length),
                    0);
                for (int i = 0; i < 24; ++i) {
                    const bool inside = i >= destinationOffset && i < destinationOffset + length;
                    // With length 3, source offset 1 and destination offset 0, element 2 must be
                    // source[3], 1003, and element 3 must still be the guard.
                    ASSERT_EQ(destination[static_cast<size_t>(i)],
                        inside ? source[static_cast<size_t>(i - destinationOffset + sourceOffset)] : kGuard)
                        << length << " " << sourceOffset << " " << destinationOffset << " at " << i;
                }
            }
        }
        for (int offset = 0; offset < 2; ++offset) {
            Samples filled(24, kGuard);
            ASSERT_EQ(dsp::dspFill_16s(-2, filled.data() + offset, length), 0);
            Samples zeroed(24, kGuard);
            ASSERT_EQ(dsp::zeroSamples16s(zeroed.data() + offset, length), 0);
            for (int i = 0; i < 24; ++i) {
                const bool inside = i >= offset && i < offset + length;
                // The cast is needed because -2 would promote to int -2 and never equal 0xFFFE,
                // which is 65534.
                ASSERT_EQ(
                    static_cast<std::uint16_t>(filled[static_cast<size_t>(i)]), inside ? 0xFFFE : 0x5A5A);
                ASSERT_EQ(zeroed[static_cast<size_t>(i)], inside ? 0 : kGuard);
            }
        }
    }
}

TEST(CopyTest, LengthBelowOneWritesNothing)
{
    const Samples source = { 1, 2, 3 };
    for (const int length : { 0, -1, -8 }) {
        Samples destination(3, kGuard);
        EXPECT_EQ(dsp::dspCopy_16s(source.data(), destination.data(), length), 0);
        EXPECT_EQ(dsp::dspFill_16s(9, destination.data(), length), 0);
        EXPECT_EQ(dsp::zeroSamples16s(destination.data(), length), 0) << "zero fill, length " << length;
        // A nonzero start makes a reset of the phase visible, so the check below proves that an
        // empty block leaves it alone.
        std::int32_t phase = 1;
        EXPECT_EQ(dsp::dspUpsample_16s(source.data(), length, &phase, destination.data(), 2), 0);
        EXPECT_EQ(dsp::dspDownsample_16s(source.data(), length, &phase, destination.data(), 2), 0);
        EXPECT_EQ(phase, 1);
        // One result serves all three statistics: with no elements, none of them may store
        // anything, not even zero.
        std::int16_t result = kGuard;
        dsp::dspMax_16s(source.data(), length, &result);
        dsp::dspMin_16s(source.data(), length, &result);
        dsp::dspMean_16s(source.data(), length, &result);
        EXPECT_EQ(result, kGuard);
        EXPECT_EQ(destination, Samples(3, kGuard)) << length;
    }
}

TEST(CopyTest, UpsampleWritesPhaseZerosThenSpacedElements)
{
    const Samples source = { 5, 6 };
    Samples out(9, kGuard);
    std::int32_t phase = 1;
    EXPECT_EQ(dsp::dspUpsample_16s(source.data(), 2, &phase, out.data(), 3), 0);
    // Phase 1 gives one leading zero, then each element is followed by factor - 1 = 2 zeros: 1 + 2
    // * 3 = 7 values, and the two guards stay.
    EXPECT_EQ(out, (Samples { 0, 5, 0, 0, 6, 0, 0, kGuard, kGuard }));
    EXPECT_EQ(phase, 0);
    Samples single(3, kGuard);
    // Relies on the phase of 0 left by the call above; any other value would put zeros ahead of
    // the 5.
    dsp::dspUpsample_16s(source.data(), 2, &phase, single.data(), 1);
    EXPECT_EQ(single, (Samples { 5, 6, kGuard })) << "factor 1 copies";
}

TEST(CopyTest, DownsampleCarriesThePhase)
{
    Samples ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(static_cast<std::int16_t>(i * 10));
    const struct {
        const char* name;
        int length;
        std::int32_t phase;
        int factor;
        Samples expected;
        // The next index to be taken, counted from the end of the block. Phase 2 with factor 4 on
        // five elements takes index 2; the next would be 6, so 6 - 5 = 1 is carried.
        std::int32_t phaseAfter;
    } rows[] = {
        { "phase 1 factor 3 on ten", 10, 1, 3, { 10, 40, 70 }, 0 },
        { "phase 2 factor 4 on five", 5, 2, 4, { 20 }, 1 },
        { "phase past the block", 10, 12, 3, {}, 2 },
        { "phase at the length", 10, 10, 3, {}, 0 },
        { "every element", 4, 0, 1, { 0, 10, 20, 30 }, 0 },
    };
    for (const auto& row : rows) {
        Samples out(12, kGuard);
        std::int32_t phase = row.phase;
        EXPECT_EQ(dsp::dspDownsample_16s(ten.data(), row.length, &phase, out.data(), row.factor), 0);
        Samples expected = row.expected;
        // Padding with guards lets one comparison check both the values and that nothing was
        // written after them.
        expected.resize(12, kGuard);
        EXPECT_EQ(out, expected) << row.name;
        EXPECT_EQ(phase, row.phaseAfter) << row.name;
    }
    // Blocks of 7 downsampled by 3 in turn equal one long block.
    Samples whole;
    for (int i = 0; i < 70; ++i)
        whole.push_back(static_cast<std::int16_t>(i));
    Samples pieces;
    // Declared outside the loop because each block continues from the phase the previous one left:
    // 0, 2, 1, then 0 again.
    std::int32_t phase = 0;
    for (int start = 0; start < 70; start += 7) {
        // A block of 7 yields three values from phase 0 but only two from phases 1 and 2, so a
        // fresh guarded buffer shows which slots to skip.
        Samples out(3, kGuard);
        dsp::dspDownsample_16s(whole.data() + start, 7, &phase, out.data(), 3);
        for (const std::int16_t x : out)
            if (x != kGuard)
                pieces.push_back(x);
    }
    Samples expected;
    for (int i = 0; i < 70; i += 3)
        expected.push_back(static_cast<std::int16_t>(i));
    EXPECT_EQ(pieces, expected);
}

TEST(CopyTest, BlockStatistics)
{
    const struct {
        const char* name;
        Samples x;
        // Means drop the fraction: -11 / 3 gives -3, -7 / 2 gives -3, and the extremes sum to -5,
        // giving -1 over five elements.
        std::int16_t max, min, mean;
    } rows[] = {
        { "negatives", { -3, -7, -1 }, -1, -7, -3 },
        { "mean truncates towards zero", { -3, -4 }, -3, -4, -3 },
        { "largest mean", { 32767, 32767 }, 32767, 32767, 32767 },
        { "single", { 42 }, 42, 42, 42 },
        { "extremes", { -32768, 32767, 0, 5, -9 }, 32767, -32768, -1 },
    };
    for (const auto& row : rows) {
        std::int16_t max = 0, min = 0, mean = 0;
        const int length = static_cast<int>(row.x.size());
        dsp::dspMax_16s(row.x.data(), length, &max);
        dsp::dspMin_16s(row.x.data(), length, &min);
        dsp::dspMean_16s(row.x.data(), length, &mean);
        EXPECT_EQ(max, row.max) << row.name;
        EXPECT_EQ(min, row.min) << row.name;
        EXPECT_EQ(mean, row.mean) << row.name;
    }
    // 70000 elements of 32767 pass 2^31 in their sum; the mean stays 32767.
    const Samples many(70000, 32767);
    std::int16_t mean = 0;
    dsp::dspMean_16s(many.data(), static_cast<int>(many.size()), &mean);
    EXPECT_EQ(mean, 32767) << "long block mean does not wrap";
}

} // namespace
