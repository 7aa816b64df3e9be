// BMP files built field by field load into the planar form their table asks for, refusals and
// lying headers included; planar images written as BMP load back unchanged.
#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/DibRle.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "BitmapTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bmptest::BmpFields;

// Checks bitmap loading, conversion and writing by comparing whole buffers and decoded pixels.
// Each LoadCase is turned into file bytes and loaded through a stream, from memory, and straight
// to planes; the three routes must agree with each other and with the expected pixels. The writing
// tests go the other way, from planar image to file or packed block and back, and also cover
// refused formats, failing devices and the standard streams. For a refused case the depth, planes
// and pixels are not looked at.
struct LoadCase {
    const char* name;
    BmpFields fields;
    bool isLoaded;
    std::int32_t depth;
    std::int32_t planes;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, top row first
    bool isShort;
};

// Entry i has red i * 16 and blue 255 - i, so entry 3 is 0x3000FC and entry 15 is 0xF000F0. No two
// entries are alike and none is grey, so a wrong index shows and the result needs three planes.
std::vector<std::uint32_t> sixteenColours()
{
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < 16; ++i)
        table.push_back(i * 0x100000 + 0x0000FF - i);
    return table;
}

// Far more entries than a one-bit pixel can select. Only the first two are black and white; the
// coloured filler would spoil the expected one-bit, one-plane result if the unreachable entries
// counted.
std::vector<std::uint32_t> tableOf300()
{
    std::vector<std::uint32_t> table(300, 0x123456);
    table[0] = 0;
    table[1] = 0xFFFFFF;
    return table;
}

std::vector<std::uint32_t> greyTable()
{
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < 256; ++i)
        table.push_back(i * 0x010101);
    return table;
}

// A row of 255 pixels of grey 7, then 255 of grey 9.
std::vector<std::uint32_t> longRuns()
{
    std::vector<std::uint32_t> pixels(255, 0x070707);
    // resize keeps the first 255 pixels and gives the new value only to those it adds.
    pixels.resize(2 * 255, 0x090909);
    return pixels;
}

// The refusals come in pairs with cases that just pass. A 2 x 2 picture at 8 bits loads from 6
// bytes, its last row lacking only padding, but 3 x 2 at 24 bits needs 12 + 9 = 21 bytes and is
// refused with 20. Four bytes of run codes are two pairs, enough for 510 pixels and not for 511.
// Pixel data at offset 54 leaves no room for mask words after the 40-byte header, and at 62 there
// is room for two of the three.
std::vector<LoadCase> loadCases()
{
    const std::vector<std::uint32_t> bw = { 0x000000, 0xFFFFFF };
    // 16-bit pixel 0 10101 00001 11111: red 10101, green 00001, blue 11111 in the 5-5-5 layout.
    const std::vector<std::uint8_t> pixel555 = { 0x3F, 0x54, 0, 0 };
    // 10101 100001 00000 in the 5-6-5 layout.
    const std::vector<std::uint8_t> pixel565 = { 0x20, 0xAC, 0, 0 };
    std::vector<std::uint8_t> rle8Rows;
    // Each row is a run of 4 pixels of row * 60, a run of 4 of value 250, then the end-of-line
    // pair 0, 0. Rows are coded from the bottom up, so the last one, value 180 or 0xB4, comes
    // first in the expected pixels.
    for (std::uint8_t row = 0; row < 4; ++row)
        rle8Rows.insert(rle8Rows.end(), { 4, static_cast<std::uint8_t>(row * 60), 4, 250, 0, 0 });
    // The pair 0, 1 ends the bitmap.
    rle8Rows.insert(rle8Rows.end(), { 0, 1 });
    // Narrow channels widen by repeating their top bits: red 10101 becomes 10101101 or 0xAD, green
    // 00001 becomes 0x08, and the six-bit green 100001 becomes 10000110 or 0x86. A 4-bit run
    // alternates its two nibbles, so 3, 0x21 gives the indexes 2, 1, 2. In
    // RleMoveBelowLastRowStops the bottom row is set to 9, then a move of 200 rows leaves the
    // picture; the later runs of 7 must draw nothing, and the top row stays 0.
    return {
        { "ColoursUsed16LeavesTheRestWhite", { 2, 1, 8, 0, 16, 0, 40, 0, sixteenColours(), { 3, 200, 0, 0 } },
            true, 8, 3, { 0x3000FC, 0xFFFFFF }, false },
        { "BlackAndWhiteOneBitIsBilevel",
            { 10, 2, 1, 0, 0, 0, 40, 0, bw, { 0x80, 0x40, 0, 0, 0xFF, 0xC0, 0, 0 } }, true, 1, 1,
            { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF },
            false },
        { "WhiteThenBlackTableMakesIndexZeroWhite",
            { 2, 1, 1, 0, 0, 0, 40, 0, { 0xFFFFFF, 0 }, { 0x40, 0, 0, 0 } }, true, 1, 1, { 0xFFFFFF, 0 },
            false },
        { "GreyTwoEntryOneBitIsEightBitGrey", { 2, 1, 1, 0, 0, 0, 40, 0, { 0, 0x808080 }, { 0x40, 0, 0, 0 } },
            true, 8, 1, { 0, 0x808080 }, false },
        { "ColouredOneBitIsThreePlanes",
            { 2, 1, 1, 0, 0, 0, 40, 0, { 0xFF0000, 0x0000FF }, { 0x40, 0, 0, 0 } }, true, 8, 3,
            { 0xFF0000, 0x0000FF }, false },
        { "FourBitIndexesHighNibbleFirst",
            { 3, 1, 4, 0, 0, 0, 40, 0, sixteenColours(), { 0x2F, 0x10, 0, 0 } }, true, 8, 3,
            { 0x2000FD, 0xF000F0, 0x1000FE }, false },
        { "GreyEightBitIsOnePlane", { 3, 1, 8, 0, 0, 0, 40, 0, greyTable(), { 0, 128, 255, 0 } }, true, 8, 1,
            { 0, 0x808080, 0xFFFFFF }, false },
        { "TwentyFourBitRowsBottomUpAndPadded",
            { 2, 2, 24, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 } }, true, 8,
            3, { 0x090807, 0x0C0B0A, 0x030201, 0x060504 }, false },
        { "ThirtyTwoBitIgnoresFourthByte", { 1, 1, 32, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 0xFF } }, true, 8, 3,
            { 0x030201 }, false },
        { "SixteenBitReplicatesTopBits", { 1, 1, 16, 0, 0, 0, 40, 0, {}, pixel555 }, true, 8, 3, { 0xAD08FF },
            false },
        { "BitFields565", { 1, 1, 16, 3, 0, 0, 40, 0, { 0xF800, 0x07E0, 0x001F }, pixel565 }, true, 8, 3,
            { 0xAD8600 }, false },
        // Pixels where the masks belong: no mask is known, so no colour is.
        { "BitFieldsWithoutTheirMaskWordsRefused", { 1, 1, 16, 3, 0, 0, 40, 54, {}, pixel555 }, false, 0, 0,
            {}, false },
        { "BitFieldsWithPartOfTheirMaskWordsRefused",
            { 1, 1, 32, 3, 0, 0, 40, 62, { 0xFF0000, 0x00FF00 }, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "ColoursUsedBeyondTableReadPastIt", { 2, 1, 1, 0, 300, 0, 40, 0, tableOf300(), { 0x40, 0, 0, 0 } },
            true, 1, 1, { 0, 0xFFFFFF }, false },
        { "RleRowsLandInBlockOfFullSize", { 8, 4, 8, 1, 0, 2, 40, 0, greyTable(), rle8Rows }, true, 8, 1,
            { 0xB4B4B4, 0xB4B4B4, 0xB4B4B4, 0xB4B4B4, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0x787878,
                0x787878, 0x787878, 0x787878, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0x3C3C3C, 0x3C3C3C,
                0x3C3C3C, 0x3C3C3C, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0, 0, 0, 0, 0xFAFAFA, 0xFAFAFA,
                0xFAFAFA, 0xFAFAFA },
            false },
        { "RleMoveBelowLastRowStops",
            { 2, 2, 8, 1, 0, 0, 40, 0, greyTable(), { 2, 9, 0, 2, 0, 200, 2, 7, 0, 0, 2, 7, 0, 1 } }, true, 8,
            1, { 0, 0, 0x090909, 0x090909 }, false },
        { "Rle4File", { 3, 1, 4, 2, 0, 0, 40, 0, sixteenColours(), { 3, 0x21, 0, 1 } }, true, 8, 3,
            { 0x2000FD, 0x1000FE, 0x2000FD }, false },
        // Plain rows must all be there: a file cannot hold a picture larger than itself.
        { "ShortFileRefused", { 2, 2, 8, 0, 0, 0, 40, 0, greyTable(), { 5, 6 } }, false, 0, 0, {}, false },
        { "LastRowWithoutItsPaddingLoadsWhole",
            { 2, 2, 8, 0, 0, 0, 40, 0, greyTable(), { 1, 2, 0, 0, 3, 4 } }, true, 8, 1,
            { 0x030303, 0x040404, 0x010101, 0x020202 }, false },
        { "LastRowShortOfAPixelRefused",
            { 3, 2, 24, 0, 0, 0, 40, 0, {}, std::vector<std::uint8_t>(12 + 8, 9) }, false, 0, 0, {}, false },
        { "PixelsAfterTheEndRefused", { 1, 1, 24, 0, 0, 0, 40, 400, {}, {} }, false, 0, 0, {}, false },
        // Codes set at most a run of 255 pixels per pair of bytes (these end without the row's end).
        { "RleOfTheLongestRunsLoads", { 510, 1, 8, 1, 0, 0, 40, 0, greyTable(), { 255, 7, 255, 9 } }, true, 8,
            1, longRuns(), true },
        { "RleClaimingAPixelMoreThanItsCodesRefused",
            { 511, 1, 8, 1, 0, 0, 40, 0, greyTable(), { 255, 7, 255, 9 } }, false, 0, 0, {}, false },
        { "TruncatedRleKeepsWhatWasRead", { 2, 2, 8, 1, 0, 0, 40, 0, greyTable(), { 2, 5, 0 } }, true, 8, 1,
            { 0, 0, 0x050505, 0x050505 }, true },
        { "PixelsAfterAGap", { 1, 1, 24, 0, 0, 0, 40, 60, {}, { 1, 2, 3, 0 } }, true, 8, 3, { 0x030201 },
            false },
        { "InfoHeaderOf108Refused", { 1, 1, 24, 0, 0, 0, 108, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {},
            false },
        { "InfoHeaderOf12Refused", { 1, 1, 24, 0, 0, 0, 12, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "ZeroWidthRefused", { 0, 1, 24, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "NegativeWidthRefused", { -4, 1, 24, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "ZeroHeightRefused", { 1, 0, 24, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "TopDownHeightRefused", { 1, -1, 24, 0, 0, 0, 40, 0, {}, { 1, 2, 3, 0 } }, false, 0, 0, {}, false },
        { "SideAbove65535Refused", { 65536, 1, 8, 0, 0, 0, 40, 0, greyTable(), {} }, false, 0, 0, {}, false },
        { "PixelArrayOverCapRefused", { 65535, 65535, 32, 0, 0, 0, 40, 0, {}, {} }, false, 0, 0, {}, false },
        { "WidestRowOverflowing32BitsRefused", { 0x7FFFFFFF, 2, 32, 0, 0, 0, 40, 0, {}, {} }, false, 0, 0, {},
            false },
        { "Rle8AtFourBitsRefused", { 1, 1, 4, 1, 0, 0, 40, 0, sixteenColours(), { 1, 0, 0, 1 } }, false, 0, 0,
            {}, false },
        { "TwoBitsPerPixelRefused", { 1, 1, 2, 0, 0, 0, 40, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, false, 0, 0,
            {}, false },
        { "TableShorterThanClaimedRefused", { 1, 1, 8, 0, 300, 0, 40, 0, sixteenColours(), {} }, false, 0, 0,
            {}, false },
    };
}

class BitmapLoad : public testing::TestWithParam<LoadCase> { };

// Stream and memory loading must give the same messages and identical blocks, and a refused case
// ends once both have returned null. The planar image is then made twice, from the packed block
// and directly from the file bytes, and compared byte by byte before its pixels are checked.
TEST_P(BitmapLoad, GivesThePlanesOfItsTable)
{
    const LoadCase& c = GetParam();
    const std::vector<std::uint8_t> file = bmptest::bmpBytes(c.fields);
    testing::internal::CaptureStderr();
    bmptest::Dib dib = bmptest::loadBytes(file);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(dib != nullptr, c.isLoaded) << messages;
    // Comparing the two truth values tests both directions: the warning must appear for short
    // files and must be absent for the others, refused ones included.
    EXPECT_EQ(messages.find("Warning: image file is short.\n") != std::string::npos, c.isShort) << messages;
    // The bytes in memory load as the stream does.
    bool isShort = !c.isShort;
    testing::internal::CaptureStderr();
    // isShort enters with the opposite of the expected answer, so a loader that left it untouched
    // would fail the check below.
    bmptest::Dib fromBytes(kp_LoadBitmapBytes(file.data(), file.size(), &isShort));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), messages);
    ASSERT_EQ(fromBytes != nullptr, c.isLoaded);
    if (!c.isLoaded)
        return;
    EXPECT_EQ(isShort, c.isShort);
    const std::size_t dibBytes
        = static_cast<std::size_t>(dibBitsOffset(dib.get()) + dibImageBytes(dib.get()));
    EXPECT_EQ(0, std::memcmp(dib.get(), fromBytes.get(), dibBytes));
    // Only 0 and 3 pass among the compression values used here: run-coded input, 1 or 2, must come
    // out of the loader already unpacked.
    EXPECT_EQ(readLe32(dib.get() + kDibCompression) % 3, 0u);
    bmptest::Image image(kp_PackedDibToPlanar(dib.get()));
    ASSERT_TRUE(image);
    // Straight to planes, the rows converted where they lie in the file: the same image.
    testing::internal::CaptureStderr();
    bmptest::Image direct(kp_LoadBitmapPlanar(file.data(), file.size(), &isShort));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(direct);
    EXPECT_EQ(isShort, c.isShort);
    EXPECT_EQ(0, std::memcmp(direct->header, image->header, sizeof image->header));
    EXPECT_EQ(0, std::memcmp(direct->pixels, image->pixels, kp_buffer_bytes(image->header)));
    EXPECT_EQ(kp_depth(image.get()), c.depth);
    EXPECT_EQ(kp_planes(image.get()), c.planes);
    // The two axes have different values, so exchanging them would be noticed.
    EXPECT_EQ(image->header[kKipXResolution], 2835);
    EXPECT_EQ(image->header[kKipYResolution], 3780);
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < kp_height(image.get()); ++y) {
        for (std::int32_t x = 0; x < kp_width(image.get()); ++x)
            pixels.push_back(bmptest::pixelOf(image.get(), x, y));
    }
    EXPECT_EQ(pixels, c.pixels);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, BitmapLoad, testing::ValuesIn(loadCases()),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The file supplies 16 colours for 8-bit pixels. The loaded block must have all 256 entries, and a
// colours-used field of 0, which stands for the full table at this depth.
TEST(BitmapLoad, PaletteKeptWholeWithMissingEntriesWhite)
{
    BmpFields fields { 2, 1, 8, 0, 16, 0, 40, 0, sixteenColours(), { 3, 200, 0, 0 } };
    bmptest::Dib dib = bmptest::loadBytes(bmptest::bmpBytes(fields));
    ASSERT_TRUE(dib);
    EXPECT_EQ(readLe32(dib.get() + kDibColoursUsed), 0u);
    EXPECT_EQ(dibColourCount(dib.get()), 256u);
    // The mask drops the fourth byte of the entry, which is not part of the colour.
    for (std::size_t i = 16; i < 256; ++i)
        EXPECT_EQ(readLe32(dib.get() + kDibHeaderBytes + 4 * i) & 0xFFFFFF, 0xFFFFFFu) << i;
    // The last supplied entry is compared unmasked, so its fourth byte must be 0 as well.
    EXPECT_EQ(readLe32(dib.get() + kDibHeaderBytes + 4 * 15), sixteenColours()[15]);
}

// 126 bytes whose headers claim 20999 x 4099 pixels at 24 bits (258 MB of rows): refused from the
// headers and the file's length, with both sizes named, before any block is made.
TEST(BitmapLoad, HeadersClaimingMoreThanTheFileHoldsAreRefused)
{
    struct Case {
        const char* name;
        BmpFields fields;
        const char* message;
    };
    // A plain row takes 20999 * 3 = 62997 bytes, padded to 63000; 4099 rows make 258237000, less
    // the 3 padding bytes the last row may lack, which gives 258236997. For run codes, 72 bytes
    // are 36 pairs of at most 255 pixels, hence 9180.
    const Case cases[] = {
        { "plain", { 20999, 4099, 24, 0, 0, 0, 40, 0, {}, std::vector<std::uint8_t>(72, 0x55) },
            "needs 258236997 bytes of pixels, but the file holds 72" },
        { "rle8", { 20999, 4099, 8, 1, 0, 0, 40, 0, greyTable(), std::vector<std::uint8_t>(72, 0x55) },
            "cannot be coded in the 72 bytes the file holds (they set at most 9180 pixels)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = bmptest::bmpBytes(c.fields);
        testing::internal::CaptureStderr();
        bmptest::Dib dib(kp_LoadBitmapBytes(file.data(), file.size()));
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dib, nullptr);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
}

TEST(DibLayout, StrideOfEachBitCount)
{
    // Rows are rounded up to whole bytes and then to a multiple of 4: 33 pixels at 1 bit need 5
    // bytes and take 8, 5 pixels at 24 bits need 15 and take 16. The widest case, 65535 * 4 =
    // 262140, is a multiple already.
    struct {
        std::int64_t width;
        unsigned bitCount;
        std::uint64_t stride;
    } const cases[] = { { 33, 1, 8 }, { 1, 1, 4 }, { 9, 4, 8 }, { 1, 4, 4 }, { 3, 8, 4 }, { 3, 16, 8 },
        { 5, 24, 16 }, { 10, 24, 32 }, { 1, 32, 4 }, { 65535, 32, 262140 } };
    for (const auto& c : cases)
        EXPECT_EQ(dibStride(c.width, c.bitCount), c.stride) << c.width << " at " << c.bitCount;
}

// One writable planar format and the bitmap it must turn into; colours is the number of table
// entries expected in the file, 0 where pixels hold their colour themselves.
struct Form {
    std::int32_t depth;
    std::int32_t planes;
    unsigned bitCount;
    std::uint32_t colours;
};

TEST(BitmapWrite, PlanarToBmpToPlanarIsExact)
{
    const Form forms[] = { { 1, 1, 1, 2 }, { 8, 1, 8, 256 }, { 8, 3, 24, 0 } };
    for (const Form& form : forms) {
        // Each of these widths leaves padding bytes in each format, for example 5 of 8 bytes used
        // for 33 one-bit pixels and 99 of 100 at 24 bits, so the padding check below always has
        // something to look at.
        for (std::int32_t width : { 1, 10, 33 }) {
            SCOPED_TRACE(std::to_string(form.bitCount) + " bits, width " + std::to_string(width));
            bmptest::Image image = bmptest::makeImage(width, 3, form.depth, form.planes);
            ASSERT_TRUE(image);
            bmptest::fillPattern(image.get(), static_cast<std::uint32_t>(width + form.planes));
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(kp_WriteBitmap(file, image.get()), 0);
            const auto stride = static_cast<long>(dibStride(width, form.bitCount));
            // The 54 bytes are the 14-byte file header and the 40-byte info header. Width 10 at 24
            // bits gives 54 + 0 + 3 * 32 = 150.
            EXPECT_EQ(std::ftell(file), 54 + 4 * static_cast<long>(form.colours) + 3 * stride);
            // Writing left the position at the end, so without this the loader would find nothing
            // to read.
            std::rewind(file);
            bmptest::Dib dib(kp_LoadBitmap(file));
            std::fclose(file);
            ASSERT_TRUE(dib);
            EXPECT_EQ(readLe16(dib.get() + kDibBitCount), form.bitCount);
            const std::uint8_t* bits = dib.get() + dibBitsOffset(dib.get());
            // Bytes of a row that hold pixels; one-bit rows round up, so 10 pixels use 2 bytes.
            const std::size_t used = form.bitCount == 1 ? (static_cast<std::size_t>(width) + 7) / 8
                                                        : static_cast<std::size_t>(width) * form.bitCount / 8;
            for (std::size_t row = 0; row < 3; ++row) {
                for (std::size_t i = used; i < static_cast<std::size_t>(stride); ++i)
                    EXPECT_EQ(bits[row * static_cast<std::size_t>(stride) + i], 0)
                        << "padding of row " << row;
            }
            bmptest::Image back(kp_PackedDibToPlanar(dib.get()));
            ASSERT_TRUE(back);
            EXPECT_EQ(0, std::memcmp(back->header, image->header, sizeof image->header));
            EXPECT_EQ(0, std::memcmp(back->pixels, image->pixels, kp_buffer_bytes(image->header)));
        }
    }
}

// Depths 16 and 32 are refused with 16, and plane counts that do not suit their depth with 18.
// Both the file writer and the in-memory conversion must return the same code, the one leaving the
// file position at 0 and the other leaving the output pointer null.
TEST(BitmapWrite, RefusalsWriteNothing)
{
    struct {
        std::int32_t depth;
        std::int32_t planes;
        int result;
    } const cases[] = { { 16, 1, 16 }, { 32, 1, 16 }, { 8, 2, 18 }, { 8, 4, 18 }, { 1, 3, 18 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " bits, " + std::to_string(c.planes) + " planes");
        bmptest::Image image = bmptest::makeImage(4, 4, c.depth, c.planes);
        ASSERT_TRUE(image);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kp_WriteBitmap(file, image.get()), c.result);
        EXPECT_EQ(std::ftell(file), 0);
        std::fclose(file);
        std::uint8_t* dib = nullptr;
        EXPECT_EQ(kp_PlanarToDib(image.get(), &dib), c.result);
        EXPECT_EQ(dib, nullptr);
    }
}

TEST(BitmapWrite, FullDeviceReportsTheFailure)
{
    bmptest::Image image = bmptest::makeImage(64, 64, 8, 3);
    ASSERT_TRUE(image);
    // This Linux device opens normally but fails writes for lack of space. With buffered output
    // the error may surface only when the buffer is flushed, so success of the individual write
    // calls alone proves nothing.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(kp_WriteBitmap(full, image.get()), 21);
    std::fclose(full);
    std::uint8_t* raw = nullptr;
    ASSERT_EQ(kp_PlanarToDib(image.get(), &raw), 0);
    // The owner takes over the block while raw goes on being used as a plain view of it, so raw
    // must not be freed separately.
    bmptest::Dib dib(raw);
    EXPECT_EQ(kp_SaveBitmapFile("/dev/full", raw), 1);
    // Here the file cannot even be opened, since its folder does not exist; the result is the same
    // 1 as for a failed write.
    EXPECT_EQ(kp_SaveBitmapFile("/nonexistent-folder/x.bmp", raw), 1);
}

TEST(BitmapWrite, SavedDibLoadsBackAndCodedDibIsNotConverted)
{
    bmptest::Image image = bmptest::makeImage(20, 6, 8, 1);
    ASSERT_TRUE(image);
    // 120 is the whole plane, 20 x 6 samples of one byte. A single value also gives the encoder
    // long runs to work with.
    std::memset(kp_plane(image.get(), 0), 90, 120);
    std::uint8_t* raw = nullptr;
    ASSERT_EQ(kp_PlanarToDib(image.get(), &raw), 0);
    bmptest::Dib dib(raw);
    // mkdtemp writes the folder's unique name over the X characters, so this has to be a writable
    // array.
    char folder[] = "/tmp/bmptestXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string plainPath = std::string(folder) + "/plain.bmp";
    const std::string codedPath = std::string(folder) + "/coded.bmp";
    ASSERT_EQ(kp_SaveBitmapFile(plainPath.c_str(), raw), 0);
    // The encoder changes the block itself, so the plain copy has to be saved before this call.
    ASSERT_EQ(encodeRle8(raw), 0);
    ASSERT_EQ(readLe32(raw + kDibCompression), 1u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kp_PackedDibToPlanar(raw), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not support Compressed BMP!"), std::string::npos);
    ASSERT_EQ(kp_SaveBitmapFile(codedPath.c_str(), raw), 0);
    // The conversion refused the coded block above, yet the file made from it must convert,
    // because loading unpacks the codes. Both files have to give back the original samples.
    for (const std::string& path : { plainPath, codedPath }) {
        SCOPED_TRACE(path);
        bmptest::Dib loaded(kp_LoadBitmapFile(path.c_str()));
        ASSERT_TRUE(loaded);
        bmptest::Image back(kp_PackedDibToPlanar(loaded.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(0, std::memcmp(back->pixels, image->pixels, 120));
        std::remove(path.c_str());
    }
    // rmdir removes only an empty folder, so it has to follow the removal of both files in the
    // loop.
    rmdir(folder);
    EXPECT_EQ(kp_LoadBitmapFile((std::string(folder) + "/missing.bmp").c_str()), nullptr);
}

// "-" reads standard input and writes standard output; both are pointed at files for the test.
TEST(BitmapFiles, DashMeansTheStandardStreams)
{
    bmptest::Image image = bmptest::makeImage(7, 2, 8, 3);
    ASSERT_TRUE(image);
    bmptest::fillPattern(image.get(), 5);
    std::uint8_t* raw = nullptr;
    ASSERT_EQ(kp_PlanarToDib(image.get(), &raw), 0);
    bmptest::Dib dib(raw);
    char path[] = "/tmp/bmpstreamXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);

    // Output buffered so far must leave before descriptor 1 is redirected, or it would end up in
    // the bitmap file ahead of the header.
    std::fflush(stdout);
    const int savedOut = dup(1);
    dup2(fd, 1);
    const int saved = kp_SaveBitmapFile("-", raw);
    // The saved bytes must have been flushed by now: anything still buffered would go to the
    // restored output and be absent from the file.
    dup2(savedOut, 1);
    close(savedOut);
    close(fd);
    // Checked only once standard output is back, so that a failure is printed where it can be seen
    // and not into the file.
    ASSERT_EQ(saved, 0);

    // Opening the path again gives a descriptor that starts at offset 0, whereas the one used for
    // writing stood at the end.
    const int in = open(path, O_RDONLY);
    ASSERT_GE(in, 0);
    const int savedIn = dup(0);
    dup2(in, 0);
    close(in);
    // An end-of-file or error mark left on stdin by earlier reading would otherwise stay set after
    // the descriptor is swapped.
    std::clearerr(stdin);
    bmptest::Dib loaded(kp_LoadBitmapFile("-"));
    dup2(savedIn, 0);
    close(savedIn);
    // Input is restored and the file deleted before the assertions, which leave the test at once
    // when they fail.
    std::remove(path);
    ASSERT_TRUE(loaded);
    bmptest::Image back(kp_PackedDibToPlanar(loaded.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(0, std::memcmp(back->pixels, image->pixels, kp_buffer_bytes(image->header)));
}

} // namespace
