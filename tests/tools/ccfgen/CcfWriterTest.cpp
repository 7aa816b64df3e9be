// The bytes of the CCF pictures the generator writes, read back field by field at the offsets of
// the format: every header field, the part lengths against the frame length, the layer blocks
// behind the frame; and two tiny pictures against a hex dump checked by hand.
#include "tests/support/ccfgen/CcfFixtures.h"
#include "writers/ccf/CcfImageBuilder.h"
#include "writers/ccf/CcfWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes, most significant first. Each shifted byte is widened to unsigned first, so a
// top byte of 0x80 or more can't run into a sign bit; at() throws when the data is too short.
uint32_t be32(const Bytes& bytes, std::size_t offset)
{
    return (uint32_t { bytes.at(offset) } << 24) | (uint32_t { bytes.at(offset + 1) } << 16)
        | (uint32_t { bytes.at(offset + 2) } << 8) | bytes.at(offset + 3);
}

ccfgen::CcfImagePlan tinyGrey()
{
    ccfgen::CcfImagePlan plan;
    plan.frame.width = 1;
    plan.frame.height = 1;
    plan.frame.levelBits[0] = 1;
    plan.frame.xResolution = 3937;
    // Four different bytes, so that a wrong byte order shows in the dump.
    plan.frame.yResolution = 0x01020304;
    return plan;
}

ccfgen::CcfImagePlan tinyV101()
{
    ccfgen::CcfImagePlan plan;
    plan.frame.width = 2;
    plan.frame.height = 1;
    plan.frame.version = 101;
    plan.frame.levelBits[0] = 1;
    plan.frame.mainBits = 1;
    plan.frame.base = 2;
    plan.frame.tone = 2000;
    // The mode is set while both layer types keep their defaults: the header must carry the 3, yet
    // no layer block follows the frame.
    plan.colourMode = 3;
    return plan;
}

// Sixteen bytes to a line, each line led by its offset in hex. The golden file is compared as
// text, so spacing and lower case are part of the contract.
std::string hexDump(const Bytes& bytes)
{
    std::string out;
    char text[24];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) {
            std::snprintf(text, sizeof text, "%04zx:", i);
            out += text;
        }
        std::snprintf(text, sizeof text, " %02x", bytes[i]);
        out += text;
        // The line ends after its sixteenth byte or after the last byte of all, and just once when
        // both fall together; 17 bytes give two lines.
        if (i % 16 == 15 || i + 1 == bytes.size())
            out += '\n';
    }
    return out;
}

// The golden file without its comment lines (starting with '#') and blank lines.
std::string goldenDump(const std::string& path)
{
    // A file that can't be opened yields no lines and so an empty string, which fails the
    // comparison instead of passing unnoticed.
    std::ifstream in(path);
    std::string line;
    std::string out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            out += line + '\n';
    return out;
}

TEST(CcfWriter, TwoTinyPicturesMatchTheirHandCheckedDump)
{
    // The labels keep the two dumps apart, since the offsets of each start again at 0000.
    const std::string dump = "grey\n" + hexDump(ccfgen::buildImage(tinyGrey()).bytes) + "v101\n"
        + hexDump(ccfgen::buildImage(tinyV101()).bytes);
    EXPECT_EQ(dump, goldenDump(LUMEN_CCF_GOLDEN)) << dump;
}

// Every field of every picture of the corpus where the format puts it.
TEST(CcfWriter, HeaderFieldsLieAtTheirOffsets)
{
    struct Case {
        const char* what;
        ccfgen::CcfImagePlan plan;
        const char* versionText;
        int layerBlocks; // blocks behind the frame
    };
    std::vector<Case> cases;
    cases.push_back({ "grey 1x1", tinyGrey(), "1.00", 0 });
    cases.push_back({ "version 101, mode 3, layers 0", tinyV101(), "1.01", 0 });
    {
        ccfgen::CcfImagePlan plan;
        plan.frame.width = 61;
        plan.frame.height = 43;
        plan.frame.kind = 3;
        plan.frame.levelBits[0] = 2;
        plan.frame.levelBits[1] = 1;
        plan.frame.levelBits[2] = 1;
        plan.frame.tone = 1234;
        plan.colourMode = 2;
        plan.layers[0].type = 3;
        plan.layers[1].type = 2;
        // Four blocks: type 3 takes three (block map, JPEG to be doubled, patch JPEG) and type 2
        // takes one.
        cases.push_back({ "kind 3, layers 3 and 2", plan, "1.00", 4 });
    }
    {
        ccfgen::CcfImagePlan plan;
        plan.frame.width = 20;
        plan.frame.height = 12;
        plan.frame.kind = 4;
        plan.frame.version = 101;
        plan.colourMode = 1;
        plan.layers[0].type = 1;
        plan.layers[1].type = 1;
        cases.push_back({ "kind 4, layers 1 and 1", plan, "1.01", 2 });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ccfgen::BuiltImage image = ccfgen::buildImage(c.plan);
        // The frame is built a second time on its own to get its parts, against which the lengths
        // in the picture are checked. This relies on both builders giving the same parts for the
        // same plan.
        const ccfgen::BuiltFrame frame = ccfgen::buildFrame(c.plan.frame);
        const Bytes& b = image.bytes;
        // 65 header bytes, ending with the five lengths (45 + 5 × 4), and two tone bytes are the
        // least a frame can hold. The check must stop the test, as the reads below index without
        // bounds checks.
        ASSERT_GE(b.size(), 67u);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes { 'D', 'M', 0, 0, 0, 0 }));
        EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 10), c.versionText);
        EXPECT_EQ(be32(b, 15), static_cast<uint32_t>(c.plan.frame.width));
        EXPECT_EQ(be32(b, 19), static_cast<uint32_t>(c.plan.frame.height));
        EXPECT_EQ(be32(b, 23), c.plan.frame.xResolution);
        EXPECT_EQ(be32(b, 27), c.plan.frame.yResolution);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[31 + i], c.plan.frame.levelBits[i]);
        EXPECT_EQ(b[38], c.plan.colourMode);
        EXPECT_EQ(b[39], c.plan.layers[0].type);
        EXPECT_EQ(b[40], c.plan.layers[1].type);
        EXPECT_EQ(be32(b, 41), 0u);
        // Held in 64 bits so that the sums below can't wrap around.
        uint64_t lengths[5];
        for (int i = 0; i < 5; ++i) {
            lengths[i] = be32(b, 45 + 4 * i);
            EXPECT_EQ(lengths[i], frame.fields.parts[i].size()) << "L" << i;
        }
        // The tone sits between the fourth and the fifth part, so its place depends on the first
        // four lengths; with all of them 0 it is at 65.
        const uint64_t toneAt = 65 + lengths[0] + lengths[1] + lengths[2] + lengths[3];
        EXPECT_EQ((b.at(toneAt) << 8) | b.at(toneAt + 1), c.plan.frame.tone);
        const uint64_t s = be32(b, 10);
        EXPECT_EQ(s, toneAt + 2 + lengths[4]);
        EXPECT_EQ(
            Bytes(b.begin() + 65, b.begin() + 65 + static_cast<long>(lengths[0])), frame.fields.parts[0]);
        // The layer blocks fill the rest exactly.
        uint64_t at = s;
        int blocks = 0;
        // A block is four length bytes, a type byte and the payload, and the condition keeps the
        // length read inside the data. A length that is too large carries the position past the
        // end, and one to four stray bytes leave it short; either way the comparison after the
        // loop fails.
        while (at + 5 <= b.size()) {
            at += 5 + ccfgen::layerBlockLength(&b[at]);
            ++blocks;
        }
        EXPECT_EQ(at, b.size());
        EXPECT_EQ(blocks, c.layerBlocks);
    }
}

TEST(CcfWriter, RefusedPicturesDifferFromGoodOnesInTheFieldNamed)
{
    struct Case {
        const char* name;
        std::size_t offset;
        Bytes bytes;
    };
    // Offsets are those of the header fields: 5 + 4 + 0 makes the nine level bits at 31, and 61 is
    // the fifth length, 45 + 4 × 4, that of the JPEG part.
    const Case cases[] = {
        { "ccf-refused/version-0.99", 6, { '0', '.', '9', '9' } },
        { "ccf-refused/version-1.02", 6, { '1', '.', '0', '2' } },
        { "ccf-refused/version-2.00", 6, { '2', '.', '0', '0' } },
        { "ccf-refused/reserved-field-1", 41, { 0, 0, 0, 1 } },
        { "ccf-refused/level-bits-0", 31, { 0, 0, 0 } },
        { "ccf-refused/level-bits-9", 31, { 5, 4, 0 } },
        { "ccf-refused/kind2-without-jpeg", 61, { 0, 0, 0, 0 } },
    };
    const std::vector<ccfgen::CcfFixture> fixtures = ccfgen::ccfFixtures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        for (const ccfgen::CcfFixture& fixture : fixtures) {
            if (fixture.name != c.name)
                continue;
            found = true;
            EXPECT_TRUE(fixture.refused);
            const Bytes& b = fixture.image.bytes;
            EXPECT_EQ(Bytes(b.begin() + static_cast<long>(c.offset),
                          b.begin() + static_cast<long>(c.offset + c.bytes.size())),
                c.bytes);
            // The frame length still equals the file size, so these pictures have nothing behind
            // the frame and that field gives no other ground for refusal.
            EXPECT_EQ(be32(b, 10), b.size());
        }
        // Without this, a renamed or dropped picture would skip its checks and the test would
        // still pass.
        EXPECT_TRUE(found);
    }
}

} // namespace
