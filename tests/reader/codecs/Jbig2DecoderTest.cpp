// The JBIG2 decoder on files of the test writer: round trips over widths on and off byte bounds,
// regions of one and two rows, what is refused and what is passed over, regions placed on a page
// of either default pixel, and damaged files (every prefix, every length field set to 0xFFFFFFFF)
// refused cleanly.
#include "tests/reader/codecs/Jbig2TestDecode.h"
#include "writers/ccf/GenericRegionEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

using ccfgen::Bitmap;
using Segment = ccfgen::Jbig2RawSegment;

TEST(Jbig2Decoder, RoundTripsOverWidthsAndHeights)
{
    for (std::uint32_t width : { 1u, 7u, 8u, 9u, 13u, 16u, 61u, 64u, 65u, 640u }) {
        for (std::uint32_t height : { 1u, 2u, 3u, 17u }) {
            for (bool typicalPrediction : { false, true }) {
                SCOPED_TRACE(
                    testing::Message() << width << "x" << height << (typicalPrediction ? " TPGDON" : ""));
                const Bitmap page = ccfgen::randomBitmap(width, height, width ^ (height << 8), 40);
                const Bitmap decoded = decodeJbig2(ccfgen::writeJbig2Page(page, typicalPrediction));
                ASSERT_EQ(decoded.width, width);
                EXPECT_TRUE(decoded.pixels == page.pixels);
            }
        }
    }
}

TEST(Jbig2Decoder, TypicalPredictionRepeatsRowsAndStartsFromABlankRow)
{
    // Row 0 blank (SLTP 1 at once), then two equal rows, a changed row and a run of equal rows.
    Bitmap page(37, 9);
    for (std::uint32_t x = 0; x < 37; ++x) {
        for (std::uint32_t y : { 1u, 2u })
            page.pixels[y * 37 + x] = x % 3 == 0;
        for (std::uint32_t y = 3; y < 9; ++y)
            page.pixels[y * 37 + x] = x % 5 == 1;
    }
    EXPECT_TRUE(decodeJbig2(ccfgen::writeJbig2Page(page, true)).pixels == page.pixels);
}

TEST(Jbig2Decoder, CodedDataCutShortFinishesTheRegionThroughTheFill)
{
    const Bitmap page = ccfgen::randomBitmap(64, 16, 7);
    std::vector<std::uint8_t> coded = ccfgen::encodeGenericRegion(page, ccfgen::GenericRegionCoding {});
    coded.resize(coded.size() / 2);
    const std::vector<Segment> segments = {
        { 0, 48, 1, ccfgen::pageInformationData(64, 16) },
        { 1, 38, 1, ccfgen::genericRegionData(64, 16, ccfgen::kTemplate2Flags, coded) },
        { 2, 51, 0, {} },
    };
    const Bitmap decoded = decodeJbig2(ccfgen::assembleJbig2File(segments));
    ASSERT_EQ(decoded.width, 64u);
    // The first rows come from the bytes that are there.
    EXPECT_TRUE(std::equal(page.pixels.begin(), page.pixels.begin() + 64, decoded.pixels.begin()));
}

enum class Outcome { Refused, Decoded, Placed };

TEST(Jbig2Decoder, WhatIsRefusedPassedOverOrDecoded)
{
    const Bitmap page = ccfgen::randomBitmap(24, 6, 3);
    const std::vector<std::uint8_t> coded = ccfgen::encodeGenericRegion(page, ccfgen::GenericRegionCoding {});
    const std::uint8_t flags = ccfgen::kTemplate2Flags;
    const auto info = ccfgen::pageInformationData(24, 6);
    const auto region = ccfgen::genericRegionData(24, 6, flags, coded);
    const Segment eof { 9, 51, 0, {} };
    // A 10 × 4 part of the page placed at (7, 1) of a white page, and a page coded with its
    // adaptive pixel at (−3, −2).
    Bitmap part(10, 4);
    Bitmap placed(24, 6);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            part.set(x, y, page.at(x + 7, y + 1));
            placed.set(x + 7, y + 1, page.at(x + 7, y + 1));
        }
    }
    ccfgen::GenericRegionHeader partHeader;
    partHeader.width = 10;
    partHeader.height = 4;
    partHeader.x = 7;
    partHeader.y = 1;
    const auto partRegion = ccfgen::genericRegionData(
        partHeader, ccfgen::encodeGenericRegion(part, ccfgen::GenericRegionCoding {}));
    ccfgen::GenericRegionCoding moved;
    moved.atPixels = { { -3, -2 } };
    const auto movedRegion
        = ccfgen::genericRegionData(24, 6, flags, ccfgen::encodeGenericRegion(page, moved), -3, -2);
    // Region headers that ask for what the decoder cannot do, each from the plain one.
    auto header = [](void (*change)(ccfgen::GenericRegionHeader&)) {
        ccfgen::GenericRegionHeader h;
        h.width = 24;
        h.height = 6;
        change(h);
        return h;
    };
    auto refusedRegion = [&](void (*change)(ccfgen::GenericRegionHeader&)) {
        return std::vector<Segment> { { 0, 48, 1, info },
            { 1, 38, 1, ccfgen::genericRegionData(header(change), coded) }, eof };
    };
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        std::uint8_t fileFlags;
        Outcome outcome;
    };
    std::vector<std::uint8_t> shortInfo = info;
    shortInfo.resize(18);
    Segment hugeData { 1, 38, 1, region };
    hugeData.overrideLength = true;
    hugeData.length = 0xFFFFFFFF;
    Segment pastTheEnd { 1, 38, 1, region };
    pastTheEnd.overrideLength = true;
    pastTheEnd.length = static_cast<std::uint32_t>(region.size() + 1);
    const Case cases[] = {
        { "the whole subset", { { 0, 48, 1, info }, { 1, 38, 1, region }, eof }, 0x00, Outcome::Decoded },
        { "no page count", { { 0, 48, 1, info }, { 1, 38, 1, region }, eof }, 0x02, Outcome::Decoded },
        { "four-byte page association", { { 0, 48, 300, info }, { 1, 38, 300, region }, eof }, 0x00,
            Outcome::Decoded },
        { "lossless generic region", { { 0, 48, 1, info }, { 1, 39, 1, region }, eof }, 0x00,
            Outcome::Decoded },
        { "extension passed over by its length",
            { { 0, 48, 1, info }, { 1, 62, 1, { 1, 2, 3, 4, 5 } }, { 2, 38, 1, region }, eof }, 0x00,
            Outcome::Decoded },
        { "symbol dictionary passed over",
            { { 0, 48, 1, info }, { 1, 0, 1, { 9, 9, 9 } }, { 2, 38, 1, region }, eof }, 0x00,
            Outcome::Decoded },
        { "end of stripe passed over",
            { { 0, 48, 1, info }, { 1, 38, 1, region }, { 2, 50, 1, { 0, 0, 0, 5 } }, eof }, 0x00,
            Outcome::Decoded },
        { "adaptive pixel moved", { { 0, 48, 1, info }, { 1, 38, 1, movedRegion }, eof }, 0x00,
            Outcome::Decoded },
        { "region placed inside the page", { { 0, 48, 1, info }, { 1, 38, 1, partRegion }, eof }, 0x00,
            Outcome::Placed },
        { "sequential organisation", { { 0, 48, 1, info }, { 1, 38, 1, region }, eof }, 0x01,
            Outcome::Refused },
        { "two page information segments",
            { { 0, 48, 1, info }, { 1, 48, 1, info }, { 2, 38, 1, region }, eof }, 0x00, Outcome::Refused },
        { "no page information", { { 1, 38, 1, region }, eof }, 0x00, Outcome::Refused },
        { "page information cut short", { { 0, 48, 1, shortInfo }, { 1, 38, 1, region }, eof }, 0x00,
            Outcome::Refused },
        { "five headers",
            { { 0, 48, 1, info }, { 1, 62, 1, {} }, { 2, 62, 1, {} }, { 3, 38, 1, region }, eof }, 0x00,
            Outcome::Refused },
        { "no end of file", { { 0, 48, 1, info }, { 1, 38, 1, region } }, 0x00, Outcome::Refused },
        { "data length of 0xFFFFFFFF", { { 0, 48, 1, info }, hugeData, eof }, 0x00, Outcome::Refused },
        { "data past the end of the file", { { 0, 48, 1, info }, pastTheEnd }, 0x00, Outcome::Refused },
        { "MMR", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.flags |= 0x01; }), 0x00,
            Outcome::Refused },
        { "extended template flag", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.flags |= 0x10; }),
            0x00, Outcome::Refused },
        { "flag bit 7", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.flags |= 0x80; }), 0x00,
            Outcome::Refused },
        { "adaptive pixel on the pixel itself", refusedRegion([](ccfgen::GenericRegionHeader& h) {
             h.atBytes = { 0, 0 };
         }),
            0x00, Outcome::Refused },
        { "adaptive pixel right of the pixel", refusedRegion([](ccfgen::GenericRegionHeader& h) {
             h.atBytes = { 1, 0 };
         }),
            0x00, Outcome::Refused },
        { "adaptive pixel on the next row", refusedRegion([](ccfgen::GenericRegionHeader& h) {
             h.atBytes = { -2, 1 };
         }),
            0x00, Outcome::Refused },
        { "combination operator 5",
            refusedRegion([](ccfgen::GenericRegionHeader& h) { h.combinationOperator = 5; }), 0x00,
            Outcome::Refused },
        { "combination operator byte bit 3",
            refusedRegion([](ccfgen::GenericRegionHeader& h) { h.combinationOperator = 0x08; }), 0x00,
            Outcome::Refused },
        { "region of width 0", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.width = 0; }), 0x00,
            Outcome::Refused },
        { "region past the right edge", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.x = 1; }), 0x00,
            Outcome::Refused },
        { "region past the bottom", refusedRegion([](ccfgen::GenericRegionHeader& h) { h.height = 7; }), 0x00,
            Outcome::Refused },
        { "region data shorter than its header", { { 0, 48, 1, info }, { 1, 38, 1, { 0, 0, 0, 24 } }, eof },
            0x00, Outcome::Refused },
        { "adaptive pixels cut short",
            { { 0, 48, 1, info },
                { 1, 38, 1, std::vector<std::uint8_t>(region.begin(), region.begin() + 19) }, eof },
            0x00, Outcome::Refused },
        { "text region", { { 0, 48, 1, info }, { 1, 6, 1, region }, eof }, 0x00, Outcome::Refused },
        { "intermediate generic region", { { 0, 48, 1, info }, { 1, 36, 1, region }, eof }, 0x00,
            Outcome::Refused },
        { "immediate refinement region", { { 0, 48, 1, info }, { 1, 42, 1, region }, eof }, 0x00,
            Outcome::Refused },
        { "extension a decoder must understand",
            { { 0, 48, 1, info }, { 1, 62, 1, { 0x80, 0, 0, 1 } }, { 2, 38, 1, region }, eof }, 0x00,
            Outcome::Refused },
        { "extension without its type",
            { { 0, 48, 1, info }, { 1, 62, 1, { 0, 0, 1 } }, { 2, 38, 1, region }, eof }, 0x00,
            Outcome::Refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap decoded = decodeJbig2(ccfgen::assembleJbig2File(c.segments, c.fileFlags));
        switch (c.outcome) {
        case Outcome::Refused:
            EXPECT_EQ(decoded.width, 0u);
            break;
        case Outcome::Decoded:
            ASSERT_EQ(decoded.width, 24u);
            EXPECT_TRUE(decoded.pixels == page.pixels);
            break;
        case Outcome::Placed:
            ASSERT_EQ(decoded.width, 24u);
            EXPECT_TRUE(decoded.pixels == placed.pixels);
            break;
        }
    }
}

TEST(Jbig2Decoder, DefaultPixelOneUnderARegionAtEachOperator)
{
    // A page whose default pixel is 1, and one region of the page's top-left 16 × 3 pixels: the
    // rest of the page stays 1, and the covered part is the operator of 1 and the region.
    const Bitmap region = ccfgen::randomBitmap(16, 3, 8);
    const std::vector<std::uint8_t> coded
        = ccfgen::encodeGenericRegion(region, ccfgen::GenericRegionCoding {});
    const int expectedOf[5][2] = { { 1, 1 }, { 0, 1 }, { 1, 0 }, { 0, 1 }, { 0, 1 } }; // [op][region pixel]
    for (std::uint8_t op = 0; op <= 4; ++op) {
        SCOPED_TRACE(int { op });
        ccfgen::GenericRegionHeader header;
        header.width = 16;
        header.height = 3;
        header.combinationOperator = op;
        const Bitmap decoded = decodeJbig2(ccfgen::assembleJbig2File({
            { 0, 48, 1, ccfgen::pageInformationData(21, 5, 0x04) },
            { 1, 38, 1, ccfgen::genericRegionData(header, coded) },
            { 2, 51, 0, {} },
        }));
        ASSERT_EQ(decoded.width, 21);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 21; ++x) {
                const int want = x < 16 && y < 3 ? expectedOf[op][region.at(x, y)] : 1;
                ASSERT_EQ(decoded.at(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(Jbig2Decoder, WrongFileIdIsRefused)
{
    std::vector<std::uint8_t> file = ccfgen::writeJbig2Page(ccfgen::randomBitmap(8, 8, 1), false);
    file[3] = '3';
    EXPECT_EQ(decodeJbig2(file).width, 0u);
}

TEST(Jbig2Decoder, EveryPrefixIsRefused)
{
    const std::vector<std::uint8_t> file = ccfgen::writeJbig2Page(ccfgen::textLikeBitmap(40, 30, 5), true);
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(decodeJbig2(prefix).width, 0u) << cut;
    }
}

TEST(Jbig2Decoder, EveryLengthFieldSetToAllOnesIsRefusedOrPassedOver)
{
    const Bitmap page = ccfgen::randomBitmap(40, 30, 5);
    const std::vector<std::uint8_t> file = ccfgen::writeJbig2Page(page, false);
    // The writer's layout: ID, flags, page count @9; headers of 11 bytes from @13 (data length at
    // +7); page width @57 and height @61; region width @76 and height @80.
    struct Field {
        const char* what;
        std::size_t offset;
        bool refused;
    };
    const Field fields[] = {
        { "page count", 9, false },
        { "page information length", 13 + 7, true },
        { "region length", 24 + 7, true },
        { "end of page length", 35 + 7, true },
        { "end of file length", 46 + 7, true },
        { "page width", 57, true },
        { "page height", 61, true },
        { "region width", 76, true },
        { "region height", 80, true },
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        std::vector<std::uint8_t> damaged = file;
        std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(f.offset), 4, 0xFF);
        const Bitmap decoded = decodeJbig2(damaged);
        if (f.refused) {
            EXPECT_EQ(decoded.width, 0u);
        } else {
            EXPECT_EQ(decoded.width, 40u);
        }
    }
    // The layout assumed above.
    EXPECT_EQ(file[57 + 3], 40);
    EXPECT_EQ(file[80 + 3], 30);
    EXPECT_EQ(file[13 + 4], 48);
    EXPECT_EQ(file[24 + 4], 38);
}

TEST(Jbig2Decoder, ThreadsDecodeAtOnceWithTablesOfTheirOwn)
{
    // The context tables are reached through per-thread pointers, so decodes on four threads do
    // not disturb each other.
    std::vector<Bitmap> pages;
    std::vector<std::vector<std::uint8_t>> files;
    for (std::uint32_t i = 0; i < 4; ++i) {
        pages.push_back(ccfgen::randomBitmap(100 + i, 40, i, 20 + 20 * static_cast<int>(i)));
        files.push_back(ccfgen::writeJbig2Page(pages.back(), i % 2 == 0));
    }
    bool same[4] = {};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            bool all = true;
            for (int round = 0; round < 20; ++round)
                all = decodeJbig2(files[i]).pixels == pages[i].pixels && all;
            same[i] = all;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(same[i]) << i;
}

} // namespace
