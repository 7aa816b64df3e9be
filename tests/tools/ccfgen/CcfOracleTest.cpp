// Every grey picture of the corpus, its frame read back from its bytes by outside decoders: the region
// layer's JBIG2 pages by the conforming JBIG2 decoder, the JPEG part by libjpeg; the samples mapped as the
// format says must give the expected image the generator wrote beside the picture.
#include "tests/support/ccfgen/CcfFixtures.h"
#include "tests/tools/ccfgen/Jbig2Oracle.h"
#include "writers/ccf/CcfReference.h"
#include "writers/ccf/CcfWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t be32(const Bytes& bytes, std::size_t offset)
{
    return (uint32_t { bytes.at(offset) } << 24) | (uint32_t { bytes.at(offset + 1) } << 16)
        | (uint32_t { bytes.at(offset + 2) } << 8) | bytes.at(offset + 3);
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    if (from + count > bytes.size())
        return {};
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

// The samples of a plane stream of `bits` bit planes over width × height, through the oracle:
// one page per bit (most significant first), or one packed page whose row y × B + k holds bit
// B − 1 − k of row y.
bool oracleSamples(
    const Bytes& stream, int width, int height, int bits, ccfgen::GreyImage& out, std::string& error)
{
    if (stream.size() < 2 || stream[0] != 1) {
        error = "not a plane stream";
        return false;
    }
    const int files = stream[1];
    std::size_t at = 2 + 4 * static_cast<std::size_t>(files);
    std::vector<ccfgen::Bitmap> pages;
    for (int i = 0; i < files; ++i) {
        const uint32_t length = be32(stream, 2 + 4 * i);
        ccfgen::Bitmap page;
        if (!decodeWithOracle(slice(stream, at, length), page, error))
            return false;
        pages.push_back(page);
        at += length;
    }
    if (at != stream.size()) {
        error = "the files do not fill the stream";
        return false;
    }
    out = ccfgen::GreyImage(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int value = 0;
            for (int k = 0; k < bits; ++k) {
                const int bit = files == bits ? pages.at(k).at(x, y) : pages.at(0).at(x, y * bits + k);
                value |= bit << (bits - 1 - k);
            }
            out.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(value);
        }
    }
    return true;
}

// The plane a region layer gives, its streams decoded by the oracle; `blockMap` (MW × MH, or
// empty) names the blocks a version-1.01 layer leaves unmapped.
bool oracleRegion(const Bytes& part, int width, int height, int bits, bool v101,
    const ccfgen::GreyImage& blockMap, ccfgen::GreyImage& samples, std::string& error)
{
    if (!v101) {
        if (!oracleSamples(part, width, height, bits, samples, error))
            return false;
        const Bytes table = ccfgen::expansionTable(1 << bits);
        for (uint8_t& s : samples.pixels)
            s = table.at(s);
        return true;
    }
    // A, Rest, K, base, the block levels; A2, R2, P, Q, the main and refinement streams.
    const uint32_t a = be32(part, 0);
    const int k = part.at(8);
    const int base = part.at(9);
    const uint32_t a2 = be32(part, 10 + a);
    const uint32_t r2 = be32(part, 14 + a);
    const int p = part.at(18 + a);
    const int q = part.at(19 + a);
    if (10 + a + be32(part, 4) != part.size() || 20 + a + a2 + r2 != part.size() || p + q > bits) {
        error = "the region layer's lengths or bit counts do not add up";
        return false;
    }
    ccfgen::GreyImage levels((width + 7) / 8, (height + 7) / 8);
    if (k > 0 && !oracleSamples(slice(part, 10, a), levels.width, levels.height, k, levels, error))
        return false;
    if (!oracleSamples(slice(part, 20 + a, a2), width, height, p, samples, error))
        return false;
    ccfgen::GreyImage refinement(width, height);
    if (q > 0 && !oracleSamples(slice(part, 20 + a + a2, r2), width, height, q, refinement, error))
        return false;
    const Bytes tableP = ccfgen::levelTable(1 << p);
    const Bytes tableB = ccfgen::levelTable(1 << bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int block = (y / 8) * levels.width + x / 8;
            if (k > 0 && !blockMap.pixels.empty() && blockMap.pixels.at(block))
                continue;
            const int level = (levels.pixels.at(block) + base) & 0xFF;
            uint8_t& s = samples.pixels[static_cast<std::size_t>(y) * width + x];
            if (k > 0 && level > p)
                s = tableB.at(((s << q) + refinement.at(x, y)) & 0xFF);
            else
                s = tableP.at(s);
        }
    }
    return true;
}

TEST(CcfOracle, RegionLayersBlockMapsAndJpegPartsGiveTheExpectedImages)
{
    int regions100 = 0;
    int regions101 = 0;
    int patched = 0;
    int jpegs = 0;
    for (const ccfgen::CcfFixture& fixture : ccfgen::ccfFixtures()) {
        if (fixture.refused)
            continue;
        SCOPED_TRACE(fixture.name);
        const Bytes& b = fixture.image.bytes;
        const int width = static_cast<int>(be32(b, 15));
        const int height = static_cast<int>(be32(b, 19));
        const int bits = b[31] + b[32] + b[33];
        const uint32_t l[5] = { be32(b, 45), be32(b, 49), be32(b, 53), be32(b, 57), be32(b, 61) };
        const bool v101 = std::string(b.begin() + 6, b.begin() + 10) == "1.01";
        const ccfgen::GreyImage& expected = fixture.image.grey;
        const int toneAt = 65 + static_cast<int>(l[0] + l[1] + l[2] + l[3]);
        const int tone = (b.at(toneAt) << 8) | b.at(toneAt + 1);
        ASSERT_EQ(toneAt + 2 + l[4], be32(b, 10));
        std::string error;
        if (l[1] == 0 && l[3] == 0 && l[4] != 0) {
            ccfgen::DecodedJpeg decoded = ccfgen::decodeJpeg(slice(b, toneAt + 2, l[4]));
            ASSERT_TRUE(decoded.ok) << decoded.error;
            ccfgen::applyTone(decoded.planes[0], tone);
            EXPECT_TRUE(decoded.planes[0] == expected);
            ++jpegs;
            continue;
        }
        if (width > 100 && v101)
            continue;
        // Kinds 2 and 3: the block map of part 1, one byte per 8 × 8 block.
        const int columns = (width + 7) / 8;
        ccfgen::GreyImage blockMap;
        if (l[1] != 0) {
            ASSERT_TRUE(
                oracleSamples(slice(b, 65 + l[0], l[1]), columns, (height + 7) / 8, 1, blockMap, error))
                << error;
        }
        // Kind 1: a full-size mask in part 3, the block map derived from it. Kind 3: a mixed-block
        // map in part 2 and the mixed blocks' masks packed 32 to a 256-pixel row in part 3.
        const int rows = (height + 7) / 8;
        ccfgen::GreyImage mask;
        if (l[3] != 0 && l[1] == 0) {
            ASSERT_TRUE(oracleSamples(slice(b, 65 + l[0], l[3]), width, height, 1, mask, error)) << error;
            blockMap = ccfgen::GreyImage(columns, rows);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (mask.at(x, y))
                        blockMap.pixels[(y / 8) * columns + x / 8] = 1;
        } else if (l[3] != 0) {
            ccfgen::GreyImage mixed;
            ASSERT_TRUE(oracleSamples(slice(b, 65 + l[0] + l[1], l[2]), columns, rows, 1, mixed, error))
                << error;
            int m = 0;
            for (uint8_t v : mixed.pixels)
                m += v ? 1 : 0;
            ccfgen::GreyImage packed;
            const int packedRows = 8 * ((m + 31) / 32);
            ASSERT_TRUE(
                oracleSamples(slice(b, 65 + l[0] + l[1] + l[2], l[3]), 256, packedRows, 1, packed, error))
                << error;
            mask = ccfgen::GreyImage(width, height);
            int j = 0;
            for (int k = 0; k < columns * rows; ++k) {
                const int tx = 8 * (k % columns);
                const int ty = 8 * (k / columns);
                for (int y = 0; y < 8 && ty + y < height; ++y)
                    for (int x = 0; x < 8 && tx + x < width; ++x)
                        mask.pixels[static_cast<std::size_t>(ty + y) * width + tx + x] = mixed.pixels[k]
                            ? packed.at((j % 32) * 8 + x, (j / 32) * 8 + y)
                            : blockMap.pixels[k];
                if (mixed.pixels[k])
                    ++j;
            }
        }
        // A kind-1 layer is told of no block map.
        const ccfgen::GreyImage regionMap = l[1] != 0 ? blockMap : ccfgen::GreyImage();
        ccfgen::GreyImage plane;
        ASSERT_TRUE(oracleRegion(slice(b, 65, l[0]), width, height, bits, v101, regionMap, plane, error))
            << error;
        if (l[1] != 0 || l[3] != 0) {
            // The patch image's blocks, row by row, go to the marked blocks in map order.
            ccfgen::DecodedJpeg decoded = ccfgen::decodeJpeg(slice(b, toneAt + 2, l[4]));
            ASSERT_TRUE(decoded.ok) << decoded.error;
            ccfgen::GreyImage& patch = decoded.planes[0];
            ccfgen::applyTone(patch, tone);
            std::size_t k = 0;
            for (int by = 0; by + 8 <= patch.height; by += 8) {
                for (int bx = 0; bx + 8 <= patch.width; bx += 8) {
                    while (k < blockMap.pixels.size() && !blockMap.pixels[k])
                        ++k;
                    if (k == blockMap.pixels.size())
                        break;
                    const int tx = 8 * static_cast<int>(k % columns);
                    const int ty = 8 * static_cast<int>(k / columns);
                    for (int y = 0; y < 8 && ty + y < height; ++y)
                        for (int x = 0; x < 8 && tx + x < width; ++x)
                            if (mask.pixels.empty() || mask.at(tx + x, ty + y))
                                plane.pixels[static_cast<std::size_t>(ty + y) * width + tx + x]
                                    = patch.at(bx + x, by + y);
                    ++k;
                }
            }
            ++patched;
        }
        EXPECT_TRUE(plane == expected);
        ++(v101 ? regions101 : regions100);
    }
    EXPECT_GE(regions100, 12);
    EXPECT_GE(regions101, 8);
    EXPECT_GE(patched, 24);
    EXPECT_GE(jpegs, 10);
}

// The next JPEG layer block at `at`, decoded by libjpeg; `at` moves past it.
bool jpegBlock(const Bytes& b, std::size_t& at, ccfgen::GreyImage& plane)
{
    if (at + 5 > b.size() || b[at + 4] != ccfgen::kCcfJpegBlock)
        return false;
    const auto length = static_cast<std::size_t>(ccfgen::layerBlockLength(&b[at]));
    const ccfgen::DecodedJpeg decoded = ccfgen::decodeJpeg(slice(b, at + 5, length));
    at += 5 + length;
    plane = decoded.planes[0];
    return decoded.ok;
}

// Colour pictures: walking the layer blocks from S by their lengths, each plane is read back
// (type 1 a JPEG as it is, type 2 a JPEG doubled, type 3 a block map through the conforming JBIG2
// decoder, a doubled JPEG and the patches in strips of 16 rows), and the three planes converted
// as the colour mode says.
TEST(CcfOracle, ColourLayersGiveTheColourImage)
{
    int checked = 0;
    int blockMapped = 0;
    for (const ccfgen::CcfFixture& fixture : ccfgen::ccfFixtures()) {
        if (fixture.refused || !fixture.image.colourKnown)
            continue;
        SCOPED_TRACE(fixture.name);
        const Bytes& b = fixture.image.bytes;
        const int width = static_cast<int>(be32(b, 15));
        const int height = static_cast<int>(be32(b, 19));
        std::size_t at = be32(b, 10);
        ccfgen::GreyImage planes[3] = { fixture.image.grey, {}, {} };
        for (int i = 1; i <= 2; ++i) {
            const int type = b[38 + i];
            ccfgen::GreyImage map;
            if (type == 3) {
                ASSERT_LE(at + 5, b.size());
                ASSERT_EQ(b[at + 4], ccfgen::kCcfPlaneStreamBlock);
                const auto length = static_cast<std::size_t>(ccfgen::layerBlockLength(&b[at]));
                std::string error;
                ASSERT_TRUE(oracleSamples(slice(b, at + 5, length), width / 16, height / 16, 1, map, error))
                    << error;
                at += 5 + length;
            }
            ccfgen::GreyImage plane;
            ASSERT_TRUE(jpegBlock(b, at, plane));
            planes[i] = type == 1 ? plane : ccfgen::doublePlane(plane, width, height);
            if (type != 3)
                continue;
            ccfgen::GreyImage patch;
            ASSERT_TRUE(jpegBlock(b, at, patch));
            const int perStrip = patch.width / 16;
            int j = 0;
            for (int k = 0; k < map.width * map.height; ++k) {
                if (map.pixels[k] != 1)
                    continue;
                const int px = 16 * (j % perStrip);
                const int py = 16 * (j / perStrip);
                ASSERT_LE(py + 16, patch.height);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        planes[i].pixels[static_cast<std::size_t>(16 * (k / map.width) + y) * width
                            + 16 * (k % map.width) + x]
                            = patch.at(px + x, py + y);
                ++j;
            }
            ++blockMapped;
        }
        EXPECT_EQ(at, b.size());
        ASSERT_EQ(fixture.image.rgb.pixels.size(), planes[0].pixels.size() * 3);
        for (std::size_t p = 0; p < planes[0].pixels.size(); ++p) {
            const int y = planes[0].pixels[p];
            const int c1 = planes[1].pixels[p];
            const int c2 = planes[2].pixels[p];
            const std::array<int, 3> rgb = b[38] == 1 ? ccfgen::tablePixel(y, c1, c2)
                : b[38] == 2                          ? ccfgen::formulaPixel(y, c1, c2)
                                                      : std::array<int, 3> { y, c1, c2 };
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(fixture.image.rgb.pixels[p * 3 + c], rgb[c]) << "pixel " << p << " plane " << c;
        }
        ++checked;
    }
    EXPECT_GE(checked, 15);
    EXPECT_GE(blockMapped, 10);
}

} // namespace
