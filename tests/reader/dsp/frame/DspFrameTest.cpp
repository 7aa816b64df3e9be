// The shared rules of the signal library against 128-bit models: the two 64-bit shifts for every
// count, the three scale helpers for every scale factor from -31 to 31, the bit count and the
// version records.
#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/frame/DspLibraryVersion.h"
#include "reader/dsp/frame/DspSignificantBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Wide = __int128;

// Mixes hand-picked values around the 16-, 32- and 64-bit limits with pseudo-random ones. The
// fixed seed gives the same list on each run, so a failure can be repeated.
std::vector<std::int64_t> boundaryValues()
{
    std::vector<std::int64_t> values = { 0, 1, -1, 2, -2, 3, -3, INT64_MAX, INT64_MIN, INT64_MAX - 1,
        INT64_MIN + 1, std::int64_t { 1 } << 62, -(std::int64_t { 1 } << 62), INT32_MAX, INT32_MIN,
        std::int64_t { INT32_MAX } + 1, std::int64_t { INT32_MIN } - 1, std::int64_t { 1 } << 30,
        -(std::int64_t { 1 } << 30), (std::int64_t { 1 } << 30) - 1, INT16_MAX, INT16_MIN, 0x7FFFFFFF00000000,
        static_cast<std::int64_t>(0x80000000FFFFFFFFULL), 0x00000000FFFFFFFF };
    std::mt19937_64 random(7);
    for (int i = 0; i < 200; ++i) {
        const auto value = static_cast<std::int64_t>(random());
        values.push_back(value);
        // The shift runs through 0 to 62, which spreads the values over the whole range of
        // magnitudes; unshifted 64-bit random values would nearly all be huge and would just
        // saturate in the scaling test.
        values.push_back(value >> (i % 63)); // small magnitudes too
    }
    return values;
}

TEST(DspFrameTest, ShiftsEqualWideShiftsForEveryCount)
{
    for (const std::int64_t value : boundaryValues()) {
        // 63 is the largest count that a 64-bit shift defines, so the loop stops there.
        for (int count = 0; count < 64; ++count) {
            // The left shift goes through unsigned types, which keeps it defined for negative
            // values, and the casts below then drop everything above bit 63. The right shift uses
            // the signed wide type instead, so the sign fills in from the top: -1 stays -1 for
            // every count.
            const auto bits = static_cast<unsigned __int128>(static_cast<std::uint64_t>(value)) << count;
            const auto expectedLeft = static_cast<std::int64_t>(static_cast<std::uint64_t>(bits));
            const auto expectedRight = static_cast<std::int64_t>(static_cast<Wide>(value) >> count);
            ASSERT_EQ(dsp::shl64(value, count), expectedLeft) << value << " << " << count;
            ASSERT_EQ(dsp::sar64(value, count), expectedRight) << value << " >> " << count;
        }
    }
}

// The bounds are as wide as the model's result, so the clamp compares exact values with no
// narrowing before it.
struct Range {
    Wide min;
    Wide max;
};

// V x 2^-S with exact arithmetic: halves up (or floor when truncating), then clamped.
Wide scaleModel(std::int64_t value, int scale, Range range, bool rounding)
{
    // 128 bits leave room for the extreme case: a 64-bit value times 2^31 needs at most 95 bits
    // with its sign. With value -3 and scale 1, rounding gives (-3 + 1) >> 1 = -1, while
    // truncating gives -3 >> 1 = -2.
    Wide result = value;
    if (scale > 0)
        result = (result + (rounding ? Wide { 1 } << (scale - 1) : 0)) >> scale;
    else if (scale < 0)
        result *= Wide { 1 } << -scale;
    // The clamp comes last, on the scaled value. A large input that is scaled down into the range
    // must not saturate.
    return result > range.max ? range.max : result < range.min ? range.min : result;
}

TEST(DspFrameTest, ScaleHelpersEqualExactScalingForEveryScaleFactor)
{
    const Range range32 { INT32_MIN, INT32_MAX };
    const Range range16 { INT16_MIN, INT16_MAX };
    for (std::int64_t value : boundaryValues()) {
        // The members' exact values stay well inside 64 bits; the rounding constant must not wrap.
        value = value >> 1;
        // The range includes 0, where the value is neither shifted nor rounded and the helpers
        // have just the clamp left to do.
        for (int scale = -31; scale <= 31; ++scale) {
            ASSERT_EQ(dsp::scaleTo32s(value, scale), scaleModel(value, scale, range32, true))
                << value << " S " << scale;
            ASSERT_EQ(dsp::scaleTo16s(value, scale), scaleModel(value, scale, range16, true))
                << value << " S " << scale;
            ASSERT_EQ(dsp::scaleTo16sTruncating(value, scale), scaleModel(value, scale, range16, false))
                << value << " S " << scale;
        }
    }
}

// One input with its result from each of the three helpers. A positive scale divides by 2^scale
// and a negative one multiplies by 2^-scale.
struct ScaleRow {
    const char* name;
    std::int64_t value;
    int scale;
    std::int32_t expected32;
    std::int16_t expected16;
    std::int16_t expectedTruncating16;
};

TEST(DspFrameTest, ScaleHelperRows)
{
    // In the row for the rounding constant at 31, 2^30 + 2^30 is 2^31, and >> 31 gives 1, while
    // truncation gives 0. In the wide sum row, 4294967295 + 1 is 2^32, halved to 2^31, one above
    // INT32_MAX, so it clamps; an addition done in 32 bits would have lost the carry.
    const ScaleRow rows[] = {
        { "half up positive", 3, 1, 2, 2, 1 },
        { "half up negative", -3, 1, -1, -1, -2 },
        { "minus one half", -1, 1, 0, 0, -1 },
        { "one half", 1, 1, 1, 1, 0 },
        { "scale up to the upper bound", 1073741824, -1, INT32_MAX, INT16_MAX, INT16_MAX },
        { "scale up to the lower bound", -1073741824, -1, INT32_MIN, INT16_MIN, INT16_MIN },
        { "scale up just inside", 1073741823, -1, 2147483646, INT16_MAX, INT16_MAX },
        { "scale up 16-bit bound", 16384, -1, 32768, INT16_MAX, INT16_MAX },
        { "scale up 16-bit inside", -16384, -1, -32768, INT16_MIN, INT16_MIN },
        { "minus one by 2^16", -1, -16, -65536, INT16_MIN, INT16_MIN },
        { "one by 2^16", 1, -16, 65536, INT16_MAX, INT16_MAX },
        { "zero scaled up", 0, -31, 0, 0, 0 },
        { "plain saturation", std::int64_t { INT32_MAX } + 1, 0, INT32_MAX, INT16_MAX, INT16_MAX },
        { "plain negative saturation", std::int64_t { INT32_MIN } - 1, 0, INT32_MIN, INT16_MIN, INT16_MIN },
        { "sign only at 31", -5, 31, 0, 0, -1 },
        { "rounding constant at 31", std::int64_t { 1 } << 30, 31, 1, 1, 0 },
        { "wide sum rounds", (std::int64_t { INT32_MAX } * 2 + 1), 1, INT32_MAX, INT16_MAX, INT16_MAX },
    };
    for (const ScaleRow& row : rows) {
        EXPECT_EQ(dsp::scaleTo32s(row.value, row.scale), row.expected32) << row.name;
        EXPECT_EQ(dsp::scaleTo16s(row.value, row.scale), row.expected16) << row.name;
        EXPECT_EQ(dsp::scaleTo16sTruncating(row.value, row.scale), row.expectedTruncating16) << row.name;
    }
}

TEST(DspFrameTest, WrappingSumsWrap)
{
    EXPECT_EQ(dsp::wrapAdd32(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(dsp::wrapSub32(INT32_MIN, 1), INT32_MAX);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(dsp::wrapMul32(65536, 65536), 0);
    EXPECT_EQ(dsp::wrapAdd64(INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(dsp::wrapSub64(INT64_MIN, 1), INT64_MAX);
}

// For a negative value the bits of its complement are counted: -256 becomes 255 and needs 8, -257
// becomes 256 and needs 9. INT32_MIN becomes INT32_MAX, so the count never goes above 31.
TEST(DspFrameTest, SignificantBitsCountTheValueOrItsComplement)
{
    const struct {
        std::int32_t value;
        int bits;
    } rows[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 255, 8 }, { 256, 9 }, { -1, 0 }, { -2, 1 },
        { -256, 8 }, { -257, 9 }, { 65535, 16 }, { 65536, 17 }, { INT32_MAX, 31 }, { INT32_MIN, 31 } };
    for (const auto& row : rows)
        EXPECT_EQ(dsp::dspSignificantBits_32s(row.value), row.bits) << row.value;
    std::mt19937 random(3);
    for (int i = 0; i < 10000; ++i) {
        // Shifting by 0 to 31 brings in values of every length, including 0 and -1, which need no
        // bits.
        const auto value = static_cast<std::int32_t>(random()) >> (i % 32);
        const std::uint32_t magnitude
            = value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        int bits = 0;
        // The bound is tested first, because shifting a 32-bit value by 32 is undefined.
        while (bits < 32 && (magnitude >> bits) != 0)
            ++bits;
        ASSERT_EQ(dsp::dspSignificantBits_32s(value), bits) << value;
    }
}

TEST(DspFrameTest, VersionRecordsNameBothLibraries)
{
    // The order here must match the file names below, since one index picks from both arrays.
    const dsp::DspLibraryVersion* records[]
        = { dsp::dspGetAudioLibraryVersion(), dsp::dspGetSignalLibraryVersion() };
    const char* files[] = { "audio_r.a", "signal_r.a" };
    for (int i = 0; i < 2; ++i) {
        const dsp::DspLibraryVersion& record = *records[i];
        for (const std::int32_t number : record.versionNumber)
            EXPECT_EQ(number, 1);
        // Four bytes take in the terminating zero, so a longer name with the same start would
        // fail.
        EXPECT_EQ(std::memcmp(record.targetProcessor, "SA1", 4), 0);
        EXPECT_STREQ(record.libraryFile, files[i]);
        EXPECT_STREQ(record.versionText, "");
        EXPECT_STREQ(record.buildDate, "7/27/2001 1:05:16 PM");
    }
    // This compares addresses: repeated calls must hand out the same record.
    EXPECT_EQ(dsp::dspGetSignalLibraryVersion(), dsp::dspGetSignalLibraryVersion());
}

} // namespace
