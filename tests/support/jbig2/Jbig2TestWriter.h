// JBIG2 files for tests: a bilevel page coded as one immediate generic region of template 2 (the
// adaptive pixel at (2, −1)), with or without typical prediction, in random-access organisation;
// segment lists assembled by hand for damaged files; plane streams; PBM pages for an outside
// decoder. Numbers are written big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testjbig2 {

// One byte per pixel, 0 or 1, rows top to bottom.
struct Bilevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    int at(std::int64_t x, std::int64_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

Bilevel randomBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int onePercent = 50);
// Dark strokes and blocks on white with blank and repeated rows, as a page of text gives.
Bilevel textLikeBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed);

// The arithmetically coded data of a template-2 generic region, closing marker included.
std::vector<std::uint8_t> encodeGenericRegion(const Bilevel& page, bool typicalPrediction);

struct Segment {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    std::uint32_t pageAssociation = 1;
    std::vector<std::uint8_t> data;
    // Written in the header instead of data.size() when set.
    bool overrideLength = false;
    std::uint32_t length = 0;
};

std::vector<std::uint8_t> pageInformation(std::uint32_t width, std::uint32_t height);
// Region segment information, flags byte, the two adaptive-pixel bytes, then the coded data.
std::vector<std::uint8_t> genericRegion(std::uint32_t width, std::uint32_t height, std::uint8_t flags,
    const std::vector<std::uint8_t>& coded, std::int8_t atX = 2, std::int8_t atY = -1);
constexpr std::uint8_t kTemplate2Flags = 0x04;
constexpr std::uint8_t kTypicalPredictionFlag = 0x08;

// File ID, the flags byte (a page count of 1 follows when bit 1 is clear), every segment header,
// then every segment's data.
std::vector<std::uint8_t> assembleFile(const std::vector<Segment>& segments, std::uint8_t fileFlags = 0x00);
// A whole file for a page: page information, the region, end of page and end of file.
std::vector<std::uint8_t> writeJbig2File(const Bilevel& page, bool typicalPrediction);

// Version 1, the count, the lengths, the files.
std::vector<std::uint8_t> planeStream(const std::vector<std::vector<std::uint8_t>>& files);

std::vector<std::uint8_t> toPbm(const Bilevel& page);
// A P4 file back into a page; width 0 when it cannot be read.
Bilevel fromPbm(const std::vector<std::uint8_t>& bytes);

void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t value);

} // namespace testjbig2
