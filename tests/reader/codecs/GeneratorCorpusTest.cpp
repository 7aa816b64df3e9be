// The JBIG2 files and plane streams of the fixture generator (ccfgen, written apart from the
// decoder): each file decodes to the page the generator expects, and the system's jbig2dec
// decodes it to the generator's source page (a file that misstates its coding, to the page ours
// gives); the refused forms are refused; each
// plane stream decodes to its grey image: one page per bit through the bit-plane layer, packed
// pages through the plane-layer front end.
#include "tests/reader/codecs/CorpusFiles.h"
#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "reader/codecs/ccf/CcfPlaneLayer.h"
#include "tests/reader/codecs/Jbig2TestDecode.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using ccfgen::Bitmap;

std::vector<std::uint8_t> readFile(const std::string& path)
{
    return readCorpusFile(path);
}

bool exists(const std::string& path)
{
    return corpusFileExists(path);
}

std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& suffix)
{
    return corpusStems(folder, suffix);
}

// A P5 file with a maxval below 256: width, height and the samples; width 0 when unreadable.
struct Greymap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> samples;
};

Greymap readPgm(const std::vector<std::uint8_t>& bytes)
{
    Greymap map;
    std::size_t pos = 2;
    auto number = [&] {
        while (pos < bytes.size() && std::isspace(bytes[pos]))
            ++pos;
        std::uint32_t value = 0;
        while (pos < bytes.size() && std::isdigit(bytes[pos]))
            value = value * 10 + static_cast<std::uint32_t>(bytes[pos++] - '0');
        return value;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5')
        return map;
    const std::uint32_t width = number();
    const std::uint32_t height = number();
    const std::uint32_t maxValue = number();
    ++pos;
    if (maxValue > 255 || bytes.size() != pos + std::size_t { width } * height)
        return map;
    map.width = width;
    map.height = height;
    map.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return map;
}

class GeneratorCorpus : public ::testing::Test {
protected:
    // The one corpus of the process, shared with the other corpus tests.
    static void SetUpTestSuite()
    {
        folder_ = generatedCorpusFolder();
        ASSERT_FALSE(folder_.empty()) << LUMEN_CCFGEN << " --all failed";
    }
    static std::string folder_;
};
std::string GeneratorCorpus::folder_;

TEST_F(GeneratorCorpus, Jbig2FilesDecodeToTheExpectedPages)
{
    const bool haveOracle = std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
    const std::string dir = folder_ + "/jbig2/";
    const std::vector<std::string> stems = filesEndingWith(dir, ".jb2");
    EXPECT_GE(stems.size(), 50u);
    int oracleOnly = 0;
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        const Bitmap ours = decodeJbig2(readFile(dir + stem + ".jb2"));
        const std::string out = folder_ + "/oracle.pbm";
        const std::string command
            = "jbig2dec -q -t pbm -o " + out + " " + dir + stem + ".jb2 >/dev/null 2>&1";
        // A file without an expected page misstates its coding: only a decoder can tell its page,
        // and ours must give the oracle's.
        if (!exists(dir + stem + ".pbm")) {
            ++oracleOnly;
            if (!haveOracle)
                continue;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const Bitmap theirs = pbmPage(readFile(out));
            ASSERT_GT(theirs.width, 0u);
            EXPECT_TRUE(ours == theirs) << "our decoder differs from jbig2dec";
            continue;
        }
        const Bitmap expected = pbmPage(readFile(dir + stem + ".pbm"));
        ASSERT_GT(expected.width, 0u);
        EXPECT_EQ(ours.width, expected.width);
        EXPECT_EQ(ours.height, expected.height);
        EXPECT_TRUE(ours.pixels == expected.pixels);
        // A code without its end marker is read on with 0xFF bytes here, which the oracle does
        // not do for the last pixels.
        if (!haveOracle || stem.rfind("code-without-end-marker", 0) == 0)
            continue;
        const std::string source
            = exists(dir + stem + ".source.pbm") ? dir + stem + ".source.pbm" : dir + stem + ".pbm";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(pbmPage(readFile(out)).pixels == pbmPage(readFile(source)).pixels)
            << "jbig2dec differs from the source page";
    }
    EXPECT_GE(oracleOnly, 1);
}

TEST_F(GeneratorCorpus, RefusedFormsAreRefused)
{
    const std::string dir = folder_ + "/jbig2-refused/";
    const std::vector<std::string> stems = filesEndingWith(dir, ".jb2");
    EXPECT_GE(stems.size(), 3u);
    for (const std::string& stem : stems)
        EXPECT_EQ(decodeJbig2(readFile(dir + stem + ".jb2")).width, 0u) << stem;
}

TEST_F(GeneratorCorpus, PlaneStreamsDecodeToTheirGreyImages)
{
    const std::string dir = folder_ + "/planes/";
    int decoded = 0;
    for (const std::string& stem : filesEndingWith(dir, ".bin")) {
        SCOPED_TRACE(stem);
        const Greymap expected = readPgm(readFile(dir + stem + ".pgm"));
        ASSERT_GT(expected.width, 0u);
        const std::vector<std::uint8_t> stream = readFile(dir + stem + ".bin");
        if (stem.find("packed") != std::string::npos) {
            // "-bB" bits, most significant first unless "-qXYZ" names the positions.
            const int bits = std::stoi(stem.substr(stem.find("-b") + 2));
            int positions[8];
            const std::size_t q = stem.find("-q");
            for (int k = 0; k < bits; ++k)
                positions[k] = q == std::string::npos ? bits - 1 - k : stem[q + 2 + k] - '0';
            const int planeOfBit[8] = {};
            std::vector<std::uint8_t> plane(expected.samples.size(), 0xEE);
            std::uint8_t* targets[1] = { plane.data() };
            std::int32_t outWidth = 0, outHeight = 0;
            ASSERT_EQ(ccf_decode_plane_layer(static_cast<std::int32_t>(expected.width),
                          static_cast<std::int32_t>(expected.height), &outWidth, &outHeight, 1, targets,
                          &bits, planeOfBit, positions, stream.size(), stream.data()),
                0);
            EXPECT_TRUE(plane == expected.samples);
            ++decoded;
            continue;
        }
        const std::int32_t header[kKipHeaderWords] = { 0, 0, static_cast<std::int32_t>(expected.width),
            static_cast<std::int32_t>(expected.height), 8, 0, 1, 0, 0 };
        std::unique_ptr<PlanarImage, void (*)(PlanarImage*)> image(
            kp_create(header), [](PlanarImage* p) { kp_free(p); });
        ASSERT_NE(image, nullptr);
        PlanarImage* target = image.get();
        ASSERT_EQ(jbig2_planes_decode(stream.data(), stream.size(), &target, 8), 0);
        EXPECT_TRUE(std::equal(expected.samples.begin(), expected.samples.end(), image->pixels));
        ++decoded;
    }
    EXPECT_GE(decoded, 10);
}

TEST_F(GeneratorCorpus, EveryPrefixOfEveryFileIsRefused)
{
    for (const char* kind : { "jbig2", "planes" }) {
        const std::string dir = folder_ + "/" + kind + "/";
        const bool planes = std::string(kind) == "planes";
        for (const std::string& stem : filesEndingWith(dir, planes ? ".bin" : ".jb2")) {
            SCOPED_TRACE(stem);
            const std::vector<std::uint8_t> file = readFile(dir + stem + (planes ? ".bin" : ".jb2"));
            // Cut in place: the decoders get the file's own bytes with a shorter length.
            for (std::size_t cut = 0; cut < file.size(); ++cut) {
                if (!planes) {
                    EXPECT_EQ(decodeJbig2(file.data(), cut).width, 0u) << cut;
                    continue;
                }
                PlanarImage* target = nullptr;
                if (cut < 2)
                    testing::internal::CaptureStderr(); // the message of a stream cut before its version
                EXPECT_EQ(jbig2_planes_decode(file.data(), cut, &target, 8), -1) << cut;
                if (cut < 2)
                    testing::internal::GetCapturedStderr();
                EXPECT_EQ(target, nullptr);
            }
        }
    }
}

} // namespace
