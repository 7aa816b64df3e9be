// The fixture generator's CCF pictures (ccfgen, written apart from the decoder): ccfdecode gives
// each expected image byte for byte, refuses the pictures made to be refused, and every prefix of
// every picture and each length field set to 0xFFFFFFFF gives null with a status. Two tiny
// pictures are checked field by field against the header and region-layer layout.
#include "tests/reader/codecs/CorpusFiles.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/ccf/CcfJpeg.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Releases decoded images through kp_free, so the many decodes in the loops below do not pile up
// in memory.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

Bytes readFile(const std::string& path)
{
    return readCorpusFile(path);
}

bool exists(const std::string& path)
{
    return corpusFileExists(path);
}

// Gives file names without their suffix. The tests put other suffixes on the same stem to find the
// expected results.
std::vector<std::string> stemsOf(const std::string& folder, const std::string& suffix)
{
    return corpusStems(folder, suffix);
}

// Reads four bytes, high byte first: 00 00 01 7a gives 378. Each byte is widened before its shift,
// so a first byte of 0x80 or more cannot overflow an int, and offsets added to the result do not
// wrap at 32 bits. The caller must make sure that the four bytes exist.
std::uint64_t be32(const Bytes& b, std::uint64_t at)
{
    return (std::uint64_t { b[at] } << 24) | (std::uint64_t { b[at + 1] } << 16)
        | (std::uint64_t { b[at + 2] } << 8) | b[at + 3];
}

class CcfCorpus : public ::testing::Test {
protected:
    // The one corpus of the process, shared with the other corpus tests.
    static void SetUpTestSuite()
    {
        // googletest runs this once before the first test of the suite, so the tests share one
        // folder and must leave the pictures in it unchanged.
        folder_ = generatedCorpusFolder();
        ASSERT_FALSE(folder_.empty()) << LUMEN_CCFGEN << " --all failed";
    }
    static std::string folder_;
};
std::string CcfCorpus::folder_;

// Runs ccfdecode; its exit status, with the output file's bytes.
int runDecoder(const std::string& in, const std::string& out, bool grey, Bytes* written, std::string* errors)
{
    ::unlink(out.c_str());
    // An older output file has already been removed at this point, so whatever is read back
    // afterwards comes from this run.
    const std::string errorFile = out + ".err";
    // The quotes keep paths with spaces in one piece for the shell. Errors go to a file of their
    // own, so a failing test can show them.
    const std::string command = std::string(LUMEN_CCFDECODE) + " '" + in + "' '" + out + "'"
        + (grey ? " --grey" : "") + " 2>'" + errorFile + "'";
    const int status = std::system(command.c_str());
    *written = readFile(out);
    const Bytes text = readFile(errorFile);
    errors->assign(text.begin(), text.end());
    ::unlink(out.c_str());
    ::unlink(errorFile.c_str());
    // system returns a wait status, not an exit code. A decoder killed by a signal shows up as -1
    // or as the shell's code above 128, so a crash is never taken for success (0) or for a refusal
    // (1).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CcfCorpus, CcfdecodeGivesEveryExpectedImageByteForByte)
{
    const std::string dir = folder_ + "/ccf/";
    const std::vector<std::string> stems = stemsOf(dir, ".ccf");
    // Without a lower bound, an empty folder would let the loop below pass without testing
    // anything.
    EXPECT_GE(stems.size(), 70u);
    // Each of these sizes must occur in at least one name, so a generator that drops one is
    // noticed.
    for (const char* size : { "-1x1", "-20x12", "-20x20", "-61x43", "-100x48", "-640x480" }) {
        EXPECT_TRUE(std::any_of(stems.begin(), stems.end(), [&](const std::string& stem) {
            return stem.find(size) != std::string::npos;
        })) << size;
    }
    int compared = 0;
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        const std::string in = dir + stem + ".ccf";
        // The grey decode gives NAME.grey.pgm (NAME.pgm for grey pictures); the full decode NAME.ppm,
        // or NAME.pgm for a picture of colour mode 0. A colour picture whose layers leave a plane
        // unwritten has no expected colour image.
        const std::string greyExpected
            = exists(dir + stem + ".grey.pgm") ? dir + stem + ".grey.pgm" : dir + stem + ".pgm";
        const bool colour = exists(dir + stem + ".ppm");
        // True when NAME.pgm is the only expected image: the full decode is then compared with the
        // same file as the grey one. A picture with NAME.grey.pgm but no NAME.ppm gets the grey
        // run alone.
        const bool fullIsGrey = !colour && !exists(dir + stem + ".grey.pgm");
        struct Run {
            bool grey;
            std::string expected;
            const char* out;
        };
        std::vector<Run> runs = { { true, greyExpected, "/out.pgm" } };
        if (colour)
            runs.push_back({ false, dir + stem + ".ppm", "/out.ppm" });
        else if (fullIsGrey)
            runs.push_back({ false, greyExpected, "/out.pgm" });
        for (const Run& run : runs) {
            Bytes written;
            std::string errors;
            // Stops the whole test at the first picture that fails to decode and shows what the
            // decoder wrote to stderr.
            ASSERT_EQ(runDecoder(in, folder_ + run.out, run.grey, &written, &errors), 0) << errors;
            const Bytes expected = readFile(run.expected);
            // A missing or empty expected file must not count as a match for an empty output.
            ASSERT_FALSE(expected.empty()) << run.expected;
            // Compared as a plain bool, because a failed EXPECT_EQ would try to print the images,
            // and a 640 × 480 colour picture has over 900000 bytes.
            EXPECT_TRUE(written == expected) << run.expected;
            ++compared;
        }
    }
    // Two runs for each of the 70 pictures asked for above. A picture without an expected colour
    // image adds only one.
    EXPECT_GE(compared, 140);
}

// A refusal has three signs: exit status 1, a status line on stderr and no bytes of output. An
// exit status of 0 or a crash fails the first check.
TEST_F(CcfCorpus, RefusedPicturesReportTheStatus)
{
    const std::string dir = folder_ + "/ccf-refused/";
    const std::vector<std::string> stems = stemsOf(dir, ".ccf");
    EXPECT_GE(stems.size(), 10u);
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        Bytes written;
        std::string errors;
        EXPECT_EQ(runDecoder(dir + stem + ".ccf", folder_ + "/refused.ppm", false, &written, &errors), 1);
        EXPECT_NE(errors.find("error_status = "), std::string::npos) << errors;
        EXPECT_TRUE(written.empty());
    }
}

// The plane-stream lengths of the stream at `at` (version, count, then the lengths).
void addPlaneStreamLengths(
    const Bytes& b, std::uint64_t at, std::uint64_t end, std::vector<std::uint64_t>* out)
{
    // An empty part, or one that does not begin with version 1, adds no offsets, so callers may
    // pass parts of length zero.
    if (at + 2 > end || b[at] != 1)
        return;
    // Stops at the count or at the end of the part, whichever comes first. For the stream at 65 of
    // the version 1.00 picture, with N = 3, it adds 67, 71 and 75.
    for (std::uint64_t k = 0; k < b[at + 1] && at + 2 + 4 * k + 4 <= end; ++k)
        out->push_back(at + 2 + 4 * k);
}

// Offsets of every length field: S, L0..L4, the version-101 lengths, the plane-stream lengths of
// the frame's parts and of the layers, and the layer block lengths.
std::vector<std::uint64_t> lengthFields(const Bytes& b)
{
    // These six sit at fixed places in the header. The others depend on the lengths read from the
    // intact picture.
    std::vector<std::uint64_t> out = { 10, 45, 49, 53, 57, 61 };
    const std::uint64_t s = be32(b, 10);
    std::uint64_t l[5];
    for (int k = 0; k < 5; ++k)
        l[k] = be32(b, 45 + 4 * k);
    const std::uint64_t part0 = 65;
    // Byte 9 is the last character of the version text, so '1' means 1.01. In that version part 0
    // starts with a head of ten bytes: two lengths and two single bytes.
    if (b[9] == '1' && l[0] >= 10) {
        const std::uint64_t a = be32(b, part0);
        out.push_back(part0);
        out.push_back(part0 + 4);
        addPlaneStreamLengths(b, part0 + 10, part0 + 10 + a, &out);
        // The second head follows the level stream: in the version 1.01 picture, 65 + 10 + 210 =
        // 285.
        const std::uint64_t second = part0 + 10 + a;
        // The second head is read only if it fits inside part 0: here 285 + 10 = 295, and part 0
        // ends at 608.
        if (second + 10 <= part0 + l[0]) {
            out.push_back(second);
            out.push_back(second + 4);
            const std::uint64_t a2 = be32(b, second);
            addPlaneStreamLengths(b, second + 10, second + 10 + a2, &out);
            // The refinement stream takes what is left of part 0 after the main stream: from 295 +
            // 208 = 503 up to 608.
            addPlaneStreamLengths(b, second + 10 + a2, part0 + l[0], &out);
        }
    } else {
        addPlaneStreamLengths(b, part0, part0 + l[0], &out);
    }
    // Parts 1 to 3 follow part 0 without gaps. The bytes counted by L4 are not searched, so only
    // the length field of L4 itself is on the list.
    std::uint64_t run = part0 + l[0];
    for (int k = 1; k <= 3; ++k) {
        addPlaneStreamLengths(b, run, run + l[k], &out);
        run += l[k];
    }
    // Layer blocks start at S, each with a head of five bytes. Both tiny pictures end at S, so
    // this loop does not run for them.
    for (std::uint64_t at = s; at + 5 <= b.size();) {
        out.push_back(at);
        const std::uint64_t length = b[at] + 256u * b[at + 1] + 65536u * b[at + 2] + 1677216u * b[at + 3];
        // The fifth byte of the head is the block's type, and only type 2 carries a plane stream.
        if (b[at + 4] == 2)
            addPlaneStreamLengths(b, at + 5, at + 5 + length, &out);
        at += 5 + length;
    }
    return out;
}

// The status is cleared first, so a later ccf_error_status tells about this call and not an
// earlier one. The length is passed apart from the bytes, so a prefix can be tried without a copy.
// Flag 0 asks for the grey decode and 1 for the full one.
ImagePtr decode(const Bytes& picture, std::uint64_t length, int flag)
{
    ccf_clear_error_status();
    return ImagePtr(ccf_decode_memory(picture.data(), length, flag));
}

TEST_F(CcfCorpus, EveryPrefixAndEveryLengthFieldAtItsMaximumIsRefused)
{
    const std::string dir = folder_ + "/ccf/";
    int fields = 0;
    for (const std::string& stem : stemsOf(dir, ".ccf")) {
        SCOPED_TRACE(stem);
        const Bytes picture = readFile(dir + stem + ".ccf");
        // A whole header is needed before S, the width and the height are read below.
        ASSERT_GE(picture.size(), 65u);
        const std::uint64_t frame = be32(picture, 10);
        // Multiplied in 64 bits. A 640 × 480 picture has 307200 pixels and counts as large, while
        // 100 × 48 does not.
        const bool large
            = std::int64_t { ccf_header_width(picture.data()) } * ccf_header_height(picture.data()) > 100000;
        for (std::uint64_t n = 0; n < picture.size(); ++n) {
            // Beyond the base frame a large picture decodes its whole frame each time: there, every
            // 97th prefix and the first and last 64.
            if (large && n > frame + 64 && n % 97 != 0 && n + 64 < picture.size())
                continue;
            for (int flag : { 0, 1 }) {
                // Beyond the base frame a grey decode reads nothing more: tried once, at its end.
                if (flag == 0 && n > frame)
                    continue;
                const ImagePtr image = decode(picture, n, flag);
                if (image != nullptr) {
                    // Longer prefixes are skipped for flag 0, so success is allowed at exactly n
                    // == frame: the base frame alone is enough for a grey image. A full decode
                    // must fail for every prefix tried.
                    EXPECT_TRUE(flag == 0 && n >= frame) << n;
                    continue;
                }
                const int status = ccf_error_status();
                EXPECT_TRUE(status == 1 || status == 2 || status == 4) << n << " " << status;
            }
        }
        for (std::uint64_t at : lengthFields(picture)) {
            // A fresh copy for each field, so exactly one length is damaged at a time.
            Bytes broken = picture;
            std::fill_n(broken.begin() + static_cast<std::ptrdiff_t>(at), 4, 0xFF);
            EXPECT_EQ(decode(broken, broken.size(), 1), nullptr) << at;
            const int status = ccf_error_status();
            EXPECT_TRUE(status == 1 || status == 2 || status == 4) << at;
            ++fields;
        }
    }
    // The six header fields of 70 pictures make 420, so at that size the bound also needs lengths
    // found inside the parts.
    EXPECT_GE(fields, 500);
}

// The generator's JPEG streams through the glue: NAME.pgm or NAME.ppm is a direct libjpeg decode
// of NAME.jpg, NAME.res the two resolution words the density gives.
TEST_F(CcfCorpus, JpegStreamsEqualTheirDirectDecodes)
{
    const std::string dir = folder_ + "/jpeg/";
    const std::vector<std::string> stems = stemsOf(dir, ".jpg");
    EXPECT_GE(stems.size(), 10u);
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        const Bytes jpeg = readFile(dir + stem + ".jpg");
        PlanarImage* raw = nullptr;
        ASSERT_EQ(ccf_jpeg_decode(&raw, jpeg.size(), jpeg.data()), 0);
        // Takes over the image that the decoder stored in raw, so it is freed at the end of the
        // round.
        const ImagePtr image(raw);
        const bool colour = kp_planes(image.get()) == 3;
        const std::int32_t width = kp_width(image.get()), height = kp_height(image.get());
        // Builds the header of a binary PPM or PGM file, so the result can be compared with the
        // stored file as a whole.
        const std::string head = std::string(colour ? "P6\n" : "P5\n") + std::to_string(width) + " "
            + std::to_string(height) + "\n255\n";
        Bytes ours(head.begin(), head.end());
        const std::size_t planeBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        for (std::size_t i = 0; i < planeBytes; ++i) {
            // The image keeps its planes one after another while PPM wants them mixed pixel by
            // pixel. For a 4 × 2 colour image, pixel 1 is put together from bytes 1, 9 and 17.
            for (int p = 0; p < kp_planes(image.get()); ++p)
                ours.push_back(image->pixels[static_cast<std::size_t>(p) * planeBytes + i]);
        }
        EXPECT_TRUE(ours == readFile(dir + stem + (colour ? ".ppm" : ".pgm")));
        const Bytes res = readFile(dir + stem + ".res");
        const std::string words = std::to_string(image->header[kKipXResolution]) + " "
            + std::to_string(image->header[kKipYResolution]);
        // Only the start of the file is compared, so a line end after the two numbers does not
        // matter.
        EXPECT_EQ(std::string(res.begin(), res.end()).substr(0, words.size()), words);
    }
}

// Two tiny pictures, field by field as read off their hex dumps. An empty field is a JBIG2 file
// (checked by its identifier) or files of the stated lengths.
struct Field {
    std::uint64_t offset;
    const char* hex;
    const char* what;
};

// The offsets follow from the lengths: the stream head takes 2 + 3 × 4 = 14 bytes, so the files
// start at 79, 178 and 277 and end at 376. That makes L0 = 14 + 3 × 99 = 311, and the two tone
// bytes bring S to 378.
const Field kVersion100[] = {
    { 0, "44 4d", "magic DM" },
    { 2, "00 00 00 00", "zero" },
    { 6, "31 2e 30 30", "version 1.00" },
    { 10, "00 00 01 7a", "S = 378" },
    { 14, "00", "unused" },
    { 15, "00 00 00 01", "width 1" },
    { 19, "00 00 00 01", "height 1" },
    { 23, "00 00 0f 61", "X resolution 3937" },
    { 27, "00 00 0f 62", "Y resolution 3938" },
    { 31, "03 00 00", "level bits 3 + 0 + 0" },
    { 34, "00 00 00 00", "unused word" },
    { 38, "00", "colour mode 0" },
    { 39, "00 00", "layer types 0, 0" },
    { 41, "00 00 00 00", "must be 0" },
    { 45, "00 00 01 37", "L0 = 311" },
    { 49, "00 00 00 00 00 00 00 00 00 00 00 00", "L1, L2, L3 = 0" },
    { 61, "00 00 00 00", "L4 = 0" },
    { 65, "01 03", "plane stream: version 1, N = 3" },
    { 67, "00 00 00 63 00 00 00 63 00 00 00 63", "plane lengths 99, 99, 99" },
    { 79, "", "JBIG2 file of bit 2" },
    { 178, "", "JBIG2 file of bit 1" },
    { 277, "", "JBIG2 file of bit 0" },
    { 376, "03 e8", "tone 1000" },
    { 378, "", "end" },
};

// The nested lengths add up from the inside: A = 10 + 2 × 100 = 210, A2 = 10 + 2 × 99 = 208 and R2
// = 6 + 99 = 105. Rest is then 208 + 105 + 10 = 323, and L0 is 210 + 323 + 10 = 543. Changing one
// stream means adjusting every length around it and all later offsets.
const Field kVersion101[] = {
    { 0, "44 4d", "magic DM" },
    { 2, "00 00 00 00", "zero" },
    { 6, "31 2e 30 31", "version 1.01" },
    { 10, "00 00 02 62", "S = 610" },
    { 14, "00", "unused" },
    { 15, "00 00 00 01", "width 1" },
    { 19, "00 00 00 01", "height 1" },
    { 23, "00 00 0f 61", "X resolution 3937" },
    { 27, "00 00 0f 62", "Y resolution 3938" },
    { 31, "02 01 00", "level bits 2 + 1 + 0" },
    { 34, "00 00 00 00", "unused word" },
    { 38, "00", "colour mode 0" },
    { 39, "00 00", "layer types 0, 0" },
    { 41, "00 00 00 00", "must be 0" },
    { 45, "00 00 02 1f", "L0 = 543" },
    { 49, "00 00 00 00 00 00 00 00 00 00 00 00", "L1, L2, L3 = 0" },
    { 61, "00 00 00 00", "L4 = 0" },
    { 65, "00 00 00 d2", "A = 210" },
    { 69, "00 00 01 43", "Rest = 323 (A + Rest + 10 = L0)" },
    { 73, "02", "K = 2" },
    { 74, "01", "base 1" },
    { 75, "01 02 00 00 00 64 00 00 00 64", "level stream: version 1, N = 2, lengths 100, 100" },
    { 85, "", "JBIG2 file" },
    { 185, "", "JBIG2 file" },
    { 285, "00 00 00 d0", "A2 = 208" },
    { 289, "00 00 00 69", "R2 = 105 (A2 + R2 + 10 = Rest)" },
    { 293, "02", "P = 2" },
    { 294, "01", "Q = 1" },
    { 295, "01 02 00 00 00 63 00 00 00 63", "main stream: version 1, N = 2, lengths 99, 99" },
    { 305, "", "JBIG2 file" },
    { 404, "", "JBIG2 file" },
    { 503, "01 01 00 00 00 63", "refinement stream: version 1, N = 1, length 99" },
    { 509, "", "JBIG2 file" },
    { 608, "03 e8", "tone 1000" },
    { 610, "", "end" },
};

Bytes parseHex(const char* text)
{
    Bytes out;
    const std::string s(text);
    // Each byte takes two digits and one space, so the step is three and the text must use single
    // spaces. "44 4d" is read at 0 and 3.
    for (std::size_t i = 0; i + 1 < s.size() + 1; i += 3)
        out.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

TEST_F(CcfCorpus, TinyPicturesMatchTheLayoutFieldByField)
{
    const Bytes jbig2Id = { 0x97, 0x4a, 0x42, 0x32, 0x0d, 0x0a, 0x1a, 0x0a };
    struct Case {
        const char* name;
        const Field* fields;
        std::size_t count;
        std::int32_t version;
    };
    const Case cases[] = {
        { "kind0-v100-b3-1x1", kVersion100, std::size(kVersion100), 100 },
        { "kind0-v101-k2-p2-q1-1x1", kVersion101, std::size(kVersion101), 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes picture = readFile(folder_ + "/ccf/" + c.name + ".ccf");
        // The last row holds no field: its offset is the size of the whole picture. Checking it
        // first keeps the reads below inside the data.
        ASSERT_EQ(picture.size(), c.fields[c.count - 1].offset);
        for (std::size_t i = 0; i + 1 < c.count; ++i) {
            const Field& f = c.fields[i];
            SCOPED_TRACE(f.what);
            const auto begin = picture.begin() + static_cast<std::ptrdiff_t>(f.offset);
            // An empty hex text marks the start of an embedded JBIG2 file, of which only the eight
            // identifying bytes are compared.
            if (f.hex[0] == '\0') {
                EXPECT_TRUE(std::equal(jbig2Id.begin(), jbig2Id.end(), begin));
                continue;
            }
            const Bytes expected = parseHex(f.hex);
            EXPECT_EQ(Bytes(begin, begin + static_cast<std::ptrdiff_t>(expected.size())), expected);
        }
        EXPECT_EQ(ccf_header_version(picture.data()), c.version);
        EXPECT_EQ(ccf_header_width(picture.data()), 1);
        EXPECT_EQ(ccf_header_height(picture.data()), 1);
        EXPECT_EQ(ccf_header_xres(picture.data()), 3937);
        EXPECT_EQ(ccf_header_yres(picture.data()), 3938);
        // S equals the file size because neither picture has a layer block after its base frame.
        EXPECT_EQ(ccf_header_frame_size(picture.data()), picture.size());
        const ImagePtr image = decode(picture, picture.size(), 1);
        ASSERT_NE(image, nullptr);
        // The resolutions must reach the decoded image too. X and Y differ by one, so swapping
        // them would be noticed.
        EXPECT_EQ(image->header[kKipXResolution], 3937);
        EXPECT_EQ(image->header[kKipYResolution], 3938);
    }
}

} // namespace
