// The JBIG2 writer of the tests: the generic-region coding loop and the file layout.
#include "tests/support/jbig2/Jbig2TestWriter.h"

#include "tests/support/jbig2/MqTestEncoder.h"

#include <cstdio>
#include <random>

namespace testjbig2 {

// Builds bilevel test pages, codes them as JBIG2 and moves them to and from PBM, all in memory. A
// page goes through encodeGenericRegion, which feeds each decision to an MqTestEncoder;
// genericRegion puts the region header before the coded bytes, and assembleFile writes the segment
// headers and then the data. writeJbig2File runs that whole chain, while tests can call the steps
// separately to vary one part. The functions share no state, so equal arguments give equal bytes.
void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bilevel randomBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int onePercent)
{
    Bilevel page { width, height, std::vector<std::uint8_t>(std::size_t { width } * height) };
    std::mt19937 random(seed);
    // The generator's raw output is used because its sequence is fixed by the C++ standard, so a
    // seed gives the same page everywhere. An onePercent of 0 gives all zeros, 100 all ones.
    for (std::uint8_t& pixel : page.pixels)
        pixel = static_cast<int>(random() % 100) < onePercent ? 1 : 0;
    return page;
}

Bilevel textLikeBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    Bilevel page { width, height, std::vector<std::uint8_t>(std::size_t { width } * height) };
    std::mt19937 random(seed);
    // Lines of 12-pixel glyph cells with a 4-row gap; each glyph a few strokes.
    for (std::uint32_t top = 2; top + 12 <= height; top += 16) {
        // A cell starts only if its ten columns fit: width 24 takes cells at 1 and 13, and a width
        // below 11 leaves the page blank.
        for (std::uint32_t left = 1; left + 10 <= width; left += 12) {
            // About one cell in seven stays empty, like a space between words.
            if (random() % 7 == 0)
                continue;
            for (int stroke = 0; stroke < 3; ++stroke) {
                const bool across = random() % 2 == 0;
                // At most 9, so a stroke stays within the ten rows and columns the loop conditions
                // have checked.
                const std::uint32_t at = random() % 10;
                for (std::uint32_t i = 0; i < 10; ++i) {
                    const std::uint32_t x = left + (across ? i : at);
                    const std::uint32_t y = top + (across ? at : i);
                    page.pixels[std::size_t { y } * width + x] = 1;
                }
            }
        }
    }
    return page;
}

std::vector<std::uint8_t> encodeGenericRegion(const Bilevel& page, bool typicalPrediction)
{
    MqTestEncoder encoder;
    int previousTypical = 0;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        if (typicalPrediction) {
            // Row 0 is compared with row -1, which at() reads as zeros, so a blank first row
            // counts as a repeat.
            bool same = true;
            for (std::uint32_t x = 0; x < page.width && same; ++x)
                same = page.at(x, y) == page.at(x, std::int64_t(y) - 1);
            const int typical = same ? 1 : 0;
            // What is coded is whether the flag changed, not the flag: rows with typical 1, 1, 0
            // send 1, 0, 1. The context number must be the decoder's own, and it shares its
            // statistics with pixels that have the same neighbour pattern.
            encoder.encode(0xE5, typical ^ previousTypical);
            previousTypical = typical;
            // A repeated row sends no pixels; the decoder copies the row above.
            if (typical)
                continue;
        }
        for (std::uint32_t x = 0; x < page.width; ++x) {
            const std::int64_t px = x;
            const std::int64_t py = y;
            std::uint32_t context = 0;
            // The order fixes the bit positions: the first entry becomes bit 9, the left neighbour
            // bit 0. A decoder must build the same number, or its adaptive states drift apart from
            // these. The entry at (px + 2, py - 1) is the adaptive pixel, fixed here whatever
            // position genericRegion is given.
            const int neighbours[10] = { page.at(px - 1, py - 2), page.at(px, py - 2),
                page.at(px + 1, py - 2), page.at(px - 2, py - 1), page.at(px - 1, py - 1),
                page.at(px, py - 1), page.at(px + 1, py - 1), page.at(px + 2, py - 1), page.at(px - 2, py),
                page.at(px - 1, py) };
            // With only the pixel directly above set, the context is 16; with only the left one,
            // 1. Ten bits keep it below 1024.
            for (int n : neighbours)
                context = (context << 1) | static_cast<std::uint32_t>(n);
            encoder.encode(context, page.at(px, py));
        }
    }
    return encoder.finish();
}

// Gives the 19 data bytes alone; assembleFile adds the segment header.
std::vector<std::uint8_t> pageInformation(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> data;
    appendBe32(data, width);
    appendBe32(data, height);
    appendBe32(data, 0); // X resolution
    appendBe32(data, 0); // Y resolution
    data.push_back(0x00); // page flags: default pixel 0, combination operator OR
    data.push_back(0x00); // striping: none
    data.push_back(0x00);
    return data;
}

// The coded bytes start at offset 20. The adaptive-pixel position is only written, not applied, so
// values other than (2, -1) describe a different context from the one encodeGenericRegion used.
std::vector<std::uint8_t> genericRegion(std::uint32_t width, std::uint32_t height, std::uint8_t flags,
    const std::vector<std::uint8_t>& coded, std::int8_t atX, std::int8_t atY)
{
    std::vector<std::uint8_t> data;
    appendBe32(data, width);
    appendBe32(data, height);
    appendBe32(data, 0); // x
    appendBe32(data, 0); // y
    data.push_back(0x00); // combination operator OR
    data.push_back(flags);
    // The cast keeps the two's complement bits, so -1 is written as 0xFF.
    data.push_back(static_cast<std::uint8_t>(atX));
    data.push_back(static_cast<std::uint8_t>(atY));
    data.insert(data.end(), coded.begin(), coded.end());
    return data;
}

// The layout is the same for any fileFlags; only bit 1 changes what is written, besides the flags
// byte itself.
std::vector<std::uint8_t> assembleFile(const std::vector<Segment>& segments, std::uint8_t fileFlags)
{
    std::vector<std::uint8_t> file = { 0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, fileFlags };
    if ((fileFlags & 0x02) == 0)
        appendBe32(file, 1);
    for (const Segment& segment : segments) {
        appendBe32(file, segment.number);
        // A page number above 255 needs the four-byte form, announced by 0x40 in the type byte:
        // type 48 on page 256 is written as 0x70, then 00 00 01 00.
        const bool longAssociation = segment.pageAssociation > 255;
        file.push_back(static_cast<std::uint8_t>(segment.type | (longAssociation ? 0x40 : 0)));
        file.push_back(0x00); // no referred-to segments
        if (longAssociation)
            appendBe32(file, segment.pageAssociation);
        else
            file.push_back(static_cast<std::uint8_t>(segment.pageAssociation));
        // An overridden length changes the header only. The real data is still appended whole, so
        // a reader that trusts the header looks for the following segments' data in the wrong
        // place.
        appendBe32(
            file, segment.overrideLength ? segment.length : static_cast<std::uint32_t>(segment.data.size()));
    }
    // Same order as the headers, since a reader finds each segment's data by adding up the lengths
    // before it.
    for (const Segment& segment : segments)
        file.insert(file.end(), segment.data.begin(), segment.data.end());
    return file;
}

std::vector<std::uint8_t> writeJbig2File(const Bilevel& page, bool typicalPrediction)
{
    // The flag must agree with how the region is coded, as it tells the decoder whether to expect
    // a repeat decision before each row.
    const std::uint8_t flags = kTemplate2Flags | (typicalPrediction ? kTypicalPredictionFlag : 0);
    // End of file belongs to no page, hence association 0. Each header takes 11 bytes, so the file
    // is 96 bytes plus the coded data.
    std::vector<Segment> segments = {
        { 0, 48, 1, pageInformation(page.width, page.height) },
        { 1, 38, 1,
            genericRegion(page.width, page.height, flags, encodeGenericRegion(page, typicalPrediction)) },
        { 2, 49, 1, {} },
        { 3, 51, 0, {} },
    };
    return assembleFile(segments);
}

std::vector<std::uint8_t> planeStream(const std::vector<std::vector<std::uint8_t>>& files)
{
    // The count is a single byte, so there can be at most 255 files. Two files of 3 and 5 bytes
    // give 18 bytes in all.
    std::vector<std::uint8_t> stream = { 1, static_cast<std::uint8_t>(files.size()) };
    for (const auto& file : files)
        appendBe32(stream, static_cast<std::uint32_t>(file.size()));
    for (const auto& file : files)
        stream.insert(stream.end(), file.begin(), file.end());
    return stream;
}

std::vector<std::uint8_t> toPbm(const Bilevel& page)
{
    const std::string head = "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    std::vector<std::uint8_t> out(head.begin(), head.end());
    // Each row is padded to a whole byte: width 10 takes two.
    const std::uint32_t rowBytes = (page.width + 7) / 8;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        for (std::uint32_t b = 0; b < rowBytes; ++b) {
            std::uint8_t byte = 0;
            // The leftmost pixel goes to bit 7. Past the right edge at() gives 0, which clears the
            // padding bits.
            for (std::uint32_t k = 0; k < 8; ++k)
                byte = static_cast<std::uint8_t>(byte | (page.at(8 * b + k, y) << (7 - k)));
            out.push_back(byte);
        }
    }
    return out;
}

Bilevel fromPbm(const std::vector<std::uint8_t>& bytes)
{
    Bilevel page;
    std::size_t pos = 0;
    // Also skips comments, from '#' to the end of the line.
    auto skipSpace = [&] {
        while (pos < bytes.size()
            && (bytes[pos] == ' ' || bytes[pos] == '\n' || bytes[pos] == '\r' || bytes[pos] == '\t'
                || bytes[pos] == '#')) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else {
                ++pos;
            }
        }
    };
    // Gives 0 when no digit follows.
    auto number = [&] {
        skipSpace();
        std::uint32_t value = 0;
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9')
            value = value * 10 + (bytes[pos++] - '0');
        return value;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '4')
        return page;
    pos = 2;
    const std::uint32_t width = number();
    const std::uint32_t height = number();
    // Exactly one byte is skipped, because raster bytes may themselves equal white space or '#'.
    ++pos; // the one white-space character before the raster
    const std::uint32_t rowBytes = (width + 7) / 8;
    // A short raster returns the empty page; extra bytes after it are ignored.
    if (bytes.size() < pos + std::size_t { rowBytes } * height)
        return page;
    page = Bilevel { width, height, std::vector<std::uint8_t>(std::size_t { width } * height) };
    for (std::uint32_t y = 0; y < height; ++y) {
        // Pixel 10 of a row is bit 5 of its second byte.
        for (std::uint32_t x = 0; x < width; ++x)
            page.pixels[std::size_t { y } * width + x]
                = (bytes[pos + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    return page;
}

} // namespace testjbig2
