// The decode entry: versions, the grey flag, colour modes and layer types, the error report, and
// every prefix of a set of pictures and every length field set to 0xFFFFFFFF, which must give null
// with a status and no out-of-bounds access.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "tests/reader/codecs/CcfTestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

using ccftest::Bytes;

// Each image the decoder returns is owned by the test and goes back through kp_free, the release
// call of the same library, not through delete. unique_ptr calls the deleter only for a pointer
// that is not null, so a refused decode can be held in an ImagePtr too.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// The error status is shared state outside the image, so it is cleared before each decode. What
// ccf_error_status() gives afterwards then belongs to this picture and not to an earlier one.
ImagePtr decode(const Bytes& picture, int flag)
{
    ccf_clear_error_status();
    return ImagePtr(ccf_decode_memory(picture.data(), picture.size(), flag));
}

// Copies a plane into a vector so that gtest can compare it as a value. The image must not be
// null, and the samples are read as width × height bytes in one run, with no padding between rows.
Bytes planeOf(const ImagePtr& image, int plane)
{
    const std::uint8_t* p = kp_plane(image.get(), plane);
    return Bytes(p, p + static_cast<std::size_t>(kp_width(image.get())) * kp_height(image.get()));
}

// A grey base frame of kind 0 (samples of one bit) at width × height.
ccftest::Picture baseFrame(std::uint32_t width, std::uint32_t height, const char* version = "1.00")
{
    ccftest::Picture p;
    p.version = version;
    p.width = width;
    p.height = height;
    // The cast comes before the multiplication so that the product is formed in size_t and not in
    // 32 bits.
    Bytes samples(static_cast<std::size_t>(width) * height);
    // Runs of three equal samples, moved along from row to row: at width 20 the first row starts 0
    // 0 0 1 1 1, and sample 20, the first of the second row, is (6 + 1) % 2 = 1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>((i / 3 + i / width) % 2);
    // The last digit alone picks the form of part 0: "1.00" and "2.00" get a bare plane stream,
    // "1.01", "0.99" and "1.02" a region layer around it. The version text must therefore have at
    // least four characters.
    if (version[3] == '0') {
        p.parts[0] = ccftest::planeStream(static_cast<int>(width), static_cast<int>(height), samples, 1);
    } else {
        ccftest::Region101 layer;
        // One main bit plane, to agree with the samples of one bit in mainStream.
        layer.p = 1;
        layer.mainStream
            = ccftest::planeStream(static_cast<int>(width), static_cast<int>(height), samples, 1);
        p.parts[0] = ccftest::region101(layer);
    }
    return p;
}

// Different seeds keep the layers of a picture distinct, so that a plane filled from the wrong
// layer shows up in a comparison.
Bytes greyJpeg(int width, int height, int seed)
{
    return ccftest::encodeJpeg(width, height, { ccftest::gradient(width, height, seed) });
}

// A colour picture with layers of the given types at width × height.
ccftest::Picture colourPicture(
    std::uint32_t width, std::uint32_t height, std::uint8_t mode, int type1, int type2)
{
    // The layer bytes are written whatever the mode is, so a mode 0 picture still carries layers
    // behind its base frame. That is how a test can see that the mode, and not the absence of
    // data, gives a grey result.
    ccftest::Picture p = baseFrame(width, height);
    p.colourMode = mode;
    p.layerTypes[0] = static_cast<std::uint8_t>(type1);
    p.layerTypes[1] = static_cast<std::uint8_t>(type2);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Blocks follow each other in plane order, type1 first. A type 0 layer adds no bytes at all,
    // so the block of the next layer moves up to its place. The type also serves as the JPEG seed,
    // which lets a test build the expected plane again from the type alone.
    for (int type : { type1, type2 }) {
        Bytes block;
        if (type == 1) {
            block = ccftest::layerBlock(1, greyJpeg(w, h, type));
        } else if (type == 2) {
            // A layer of half the size, which the decoder doubles: 20 × 12 is stored as 10 × 6,
            // and 33 × 34 as 16 × 17 because the division drops the odd pixel.
            block = ccftest::layerBlock(1, greyJpeg(w / 2, h / 2, type));
        } else if (type == 3) {
            // One map entry for each whole 16 × 16 block. Both sides must be at least 16, or the
            // map is empty and map[0] does not exist. At 33 × 34 the map is 2 × 2 and its first
            // and last entries are marked.
            Bytes map(static_cast<std::size_t>(w / 16) * (h / 16), 0);
            map[0] = 1;
            map.back() = 1;
            // The first argument of layerBlock is 2 for a plane stream and 1 for a JPEG.
            block = ccftest::layerBlock(2, ccftest::planeStream(w / 16, h / 16, map, 1));
            const Bytes half = ccftest::layerBlock(1, greyJpeg(w / 2, h / 2, 4));
            // Two patches of 16 × 16 side by side, one for each of the two marked blocks. A change
            // to the number of marks needs a change to this size as well.
            const Bytes patches = ccftest::layerBlock(1, greyJpeg(32, 16, 5));
            // The order within a type 3 layer is the map, the half-size picture, then the patches.
            block.insert(block.end(), half.begin(), half.end());
            block.insert(block.end(), patches.begin(), patches.end());
        }
        p.layers.insert(p.layers.end(), block.begin(), block.end());
    }
    return p;
}

// Small pictures that between them cover both versions, base frames of kinds 0, 2 and 4, and
// layers of types 1, 2 and 3. They are kept small because the prefix test decodes each one twice
// for every byte of its length.
std::vector<std::pair<std::string, Bytes>> samplePictures()
{
    std::vector<std::pair<std::string, Bytes>> out;
    out.emplace_back("grey_v100_20x12", ccftest::build(baseFrame(20, 12)));
    out.emplace_back("grey_v101_20x12", ccftest::build(baseFrame(20, 12, "1.01")));
    ccftest::Picture kind4 = baseFrame(17, 9);
    // Kind 4 has no region data: part 0 is emptied and the JPEG in part 4 is the whole picture, so
    // its size must equal the frame's.
    kind4.parts[0].clear();
    kind4.parts[4] = greyJpeg(17, 9, 2);
    kind4.tone = 2000;
    out.emplace_back("grey_kind4_17x9", ccftest::build(kind4));
    ccftest::Picture kind2 = baseFrame(20, 12);
    // 20 × 12 is covered by 3 × 2 blocks of 8 × 8, the last ones cut at the edges. Two blocks are
    // marked, so the patch JPEG is 16 × 8, two patches wide.
    kind2.parts[1] = ccftest::planeStream(3, 2, { 1, 0, 0, 0, 0, 1 }, 1);
    kind2.parts[4] = greyJpeg(16, 8, 3);
    out.emplace_back("grey_kind2_20x12", ccftest::build(kind2));
    out.emplace_back("colour_mode1_types12_20x12", ccftest::build(colourPicture(20, 12, 1, 1, 2)));
    // A type 3 layer needs sides of 16 or more for its map. 33 × 34 also leaves one column and two
    // rows outside the whole 16 × 16 blocks.
    out.emplace_back("colour_mode2_types32_33x34", ccftest::build(colourPicture(33, 34, 2, 3, 2)));
    return out;
}

TEST(CcfDecode, OnlyVersions100And101AreRead)
{
    struct Case {
        const char* text;
        std::int32_t version;
        bool decodes;
    };
    const Case cases[] = {
        { "1.00", 100, true },
        { "1.01", 101, true },
        { "0.99", -1, false },
        { "1.02", -1, false },
        { "2.00", -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes picture = ccftest::build(baseFrame(20, 12, c.text));
        // The header readers take the raw bytes and need no decode first. For a version that is
        // not read they answer -1 for the width and height as well, although the fields are filled
        // in.
        EXPECT_EQ(ccf_header_version(picture.data()), c.version);
        EXPECT_EQ(ccf_header_width(picture.data()), c.decodes ? 20 : -1);
        EXPECT_EQ(ccf_header_height(picture.data()), c.decodes ? 12 : -1);
        const ImagePtr image = decode(picture, 1);
        EXPECT_EQ(image != nullptr, c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(ccf_error_status(), kCcfStatusBadVersion);
        }
    }
}

TEST(CcfDecode, ColourModesAndLayerTypes)
{
    // JPEG loses detail, so the expected planes come from a direct decode of the same JPEG bytes
    // and not from the gradient that was encoded. Seeds 1 and 2 are the layer types that
    // colourPicture uses as seeds.
    const Bytes full = ccftest::decodeJpegDirectly(greyJpeg(20, 12, 1)).planes[0];
    const Bytes half = ccftest::decodeJpegDirectly(greyJpeg(10, 6, 2)).planes[0];
    Bytes doubled(20 * 12);
    // Each half-size sample covers a square of 2 × 2 pixels: the pixel at x = 7, y = 5 takes
    // half[2 * 10 + 3], sample 23.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x)
            doubled[y * 20 + x] = half[(y / 2) * 10 + x / 2];
    }
    // Mode 3: the planes come back as the layers made them.
    const Bytes mode3 = ccftest::build(colourPicture(20, 12, 3, 1, 2));
    ImagePtr image = decode(mode3, 1);
    ASSERT_NE(image, nullptr) << ccf_error_status();
    ASSERT_EQ(kp_planes(image.get()), 3);
    EXPECT_EQ(planeOf(image, 1), full);
    EXPECT_EQ(planeOf(image, 2), doubled);
    // Copied now, because the next assignment to image frees the mode 3 picture.
    const Bytes luminance = planeOf(image, 0);

    // Mode 1 converts the same planes; mode 0 is the base frame alone.
    image = decode(ccftest::build(colourPicture(20, 12, 1, 1, 2)), 1);
    ASSERT_NE(image, nullptr);
    // One pixel away from the edges, x = 7 and y = 5, index 107, stands for the whole conversion.
    const std::size_t i = 5 * 20 + 7;
    const int y = luminance[i], cb = full[i], cr = doubled[i];
    // Red in integer millionths, with 500000 added to round to the nearest value. With y = 100, cb
    // = 128 and cr = 138 the sum is 100000000 + 14020000 + 500000, which divides to 114. The
    // result can leave 0..255, hence the clamp below.
    const int r = (1000000 * y - 7 * (cb - 128) + 1402000 * (cr - 128) + 500000) / 1000000;
    EXPECT_EQ(planeOf(image, 0)[i], std::min(255, std::max(0, r)));
    image = decode(ccftest::build(colourPicture(20, 12, 0, 1, 2)), 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(kp_planes(image.get()), 1);

    // Type 0 reads nothing and leaves neutral chroma: the type-2 layer of plane 2 is still found.
    image = decode(ccftest::build(colourPicture(20, 12, 3, 0, 2)), 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(planeOf(image, 1), Bytes(20 * 12, 128));
    EXPECT_EQ(planeOf(image, 2), doubled);
}

TEST(CcfDecode, GreyFlagDecodesTheBaseFrameAndLeavesTheDataAlone)
{
    const Bytes colour = ccftest::build(colourPicture(20, 12, 1, 1, 2));
    Bytes broken = colour;
    // The byte is changed before the cut, while the index still counts from the full length. It
    // lies 30 bytes from the old end and so stays inside the data, 10 bytes from the new one.
    broken[broken.size() - 30] ^= 0xFF; // inside the plane-2 JPEG: only a colour decode reads it
    broken.resize(broken.size() - 20);
    const Bytes grey = ccftest::build(baseFrame(20, 12));
    const ImagePtr base = decode(grey, 1);
    ASSERT_NE(base, nullptr);
    for (const Bytes* picture : std::initializer_list<const Bytes*> { &colour, &broken }) {
        // A copy of the input, compared after the call: choosing a grey decode must not be done by
        // writing into the caller's bytes.
        const Bytes before = *picture;
        const ImagePtr image = decode(*picture, 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(kp_planes(image.get()), 1);
        EXPECT_EQ(planeOf(image, 0), planeOf(base, 0));
        EXPECT_EQ(*picture, before);
        EXPECT_EQ((*picture)[38], 1);
    }
    Bytes refused = colour;
    refused[8] = '2';
    // The same rule holds when the decode is refused, so the copy is taken after the change to
    // byte 8.
    const Bytes before = refused;
    EXPECT_EQ(decode(refused, 0), nullptr);
    EXPECT_EQ(refused, before);
    // The bytes that gave a correct grey picture above fail as soon as the colour layers are asked
    // for, which shows that the damage is real and that flag 0 does not reach it.
    EXPECT_EQ(decode(broken, 1), nullptr);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
}

TEST(CcfDecode, TheImageTakesTheFramesSizeAndResolution)
{
    ccftest::Picture p = baseFrame(61, 43);
    // Two different values, so that swapped axes would be noticed.
    p.xres = 11811;
    p.yres = 5906;
    const ImagePtr image = decode(ccftest::build(p), 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(kp_width(image.get()), 61);
    EXPECT_EQ(kp_height(image.get()), 43);
    EXPECT_EQ(image->header[kKipXResolution], 11811);
    EXPECT_EQ(image->header[kKipYResolution], 5906);
    // Sizes no plane can hold are refused before anything is made.
    struct Case {
        std::uint32_t side;
        int status;
    };
    // No pixels at all, a side that does not fit a signed 32-bit integer, and 5000 × 5000 =
    // 25000000 pixels, above the limit of 16777216. The first two count as broken data, the last
    // as too large.
    for (const Case& c : { Case { 0u, kCcfStatusFailure }, Case { 0x80000000u, kCcfStatusFailure },
             Case { 5000u, kCcfStatusTooLarge } }) {
        ccftest::Picture huge = p;
        huge.width = c.side;
        huge.height = c.side;
        EXPECT_EQ(decode(ccftest::build(huge), 1), nullptr) << c.side;
        EXPECT_EQ(ccf_error_status(), c.status) << c.side;
    }
}

// The size limit is judged from the header alone, so a small picture with its header's width and
// height changed stands for a large one: one pixel over kCcfMaxPixels is refused as too large,
// with the limit in the report; at the limit the size is taken (the frame, made for the small
// picture, then fails as data).
TEST(CcfDecode, PicturesOverTheSizeLimitAreRefusedNamingIt)
{
    const Bytes small = ccftest::build(baseFrame(61, 43));
    // Overwrites the header's width in bytes 15 to 18 and its height in bytes 19 to 22, highest
    // byte first. 4097 is 0x1001 and is written as 00 00 10 01.
    auto withSize = [&small](std::uint32_t width, std::uint32_t height) {
        Bytes picture = small;
        for (int i = 0; i < 4; ++i) {
            picture[15 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            picture[19 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        return picture;
    };
    struct Case {
        std::uint32_t width, height;
        bool tooLarge;
    };
    // 4096 × 4096 and 1 × 2^24 are both exactly 16777216, the largest count taken. 65536 × 65536
    // is 2^32, which is 0 in 32-bit arithmetic, so the product has to be formed in a wider type to
    // be refused.
    const Case cases[] = {
        { 4096, 4096, false },
        { 1, 1u << 24, false },
        { 4097, 4096, true },
        { 4096, 4097, true },
        { (1u << 24) + 1, 1, true },
        { 65536, 65536, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes picture = withSize(c.width, c.height);
        // Confirms that withSize hit the right bytes; otherwise the cases below would all judge
        // the small picture.
        ASSERT_EQ(ccf_header_width(picture.data()), static_cast<std::int32_t>(c.width));
        const ImagePtr image = decode(picture, 1);
        if (!c.tooLarge) {
            EXPECT_NE(ccf_error_status(), kCcfStatusTooLarge);
            continue;
        }
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(ccf_error_status(), kCcfStatusTooLarge);
        // Nothing between the decode and the report may clear the status, since the report prints
        // the status the decode left behind.
        testing::internal::CaptureStderr();
        ccf_report_error();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error_status = TOO_LARGE!(8): more than 16777216 pixels, the most this decoder takes\n");
    }
    // The status outlives the test, so it is reset for whatever runs next in the same process.
    ccf_clear_error_status();
}

TEST(CcfDecode, ReportErrorTexts)
{
    struct Case {
        int status;
        const char* text;
    };
    const Case cases[] = {
        { 0, "error_status = NO_ERROR?(0)\n" },
        { 1, "error_status = OTHER_ERROR!(1)\n" },
        { 2, "error_status = MALLOC_FAILED!(2)\n" },
        { 4, "error_status = 4\n" },
    };
    // Sets each status directly, without a decode. Status 4 has no name in the report and is
    // printed as the bare number.
    for (const Case& c : cases) {
        ccf_clear_error_status();
        ccf_set_error_status(c.status);
        testing::internal::CaptureStderr();
        ccf_report_error();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
    }
    ccf_clear_error_status();
}

// Offsets of the length fields of a picture: S, L0..L4, and the layer blocks behind the frame.
std::vector<std::size_t> lengthOffsets(const Bytes& picture)
{
    std::vector<std::size_t> offsets = { ccftest::kFrameSizeOffset };
    for (std::size_t k = 0; k < 5; ++k)
        offsets.push_back(ccftest::kPartLengthOffset + 4 * k);
    // The first layer block starts where the frame ends. When nothing follows the frame the loop
    // does not run, and only the six offsets of the frame remain.
    std::size_t position = ccf_header_frame_size(picture.data());
    while (position + 5 <= picture.size()) {
        offsets.push_back(position);
        // The length is stored lowest byte first, and the block's header of five bytes comes on
        // top. Bytes 2C 01 00 mean 44 + 256 = 300, so the next block is 305 bytes on. Only three
        // bytes are added up, so blocks must stay below 2^24 bytes.
        position += 5 + picture[position] + 256u * picture[position + 1] + 65536u * picture[position + 2];
    }
    return offsets;
}

TEST(CcfDecode, EveryPrefixAndEveryBrokenLengthIsRefusedSafely)
{
    for (const auto& [name, picture] : samplePictures()) {
        SCOPED_TRACE(name);
        // The whole picture must decode first, or the refusals below would prove nothing about the
        // cuts.
        ASSERT_NE(decode(picture, 1), nullptr) << ccf_error_status();
        for (std::size_t n = 0; n < picture.size(); ++n) {
            // Copied into a vector of its own with n bytes, so that a read behind the prefix
            // leaves the allocation and a memory checker can report it.
            const Bytes prefix(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(n));
            for (int flag : { 0, 1 }) {
                const ImagePtr image = decode(prefix, flag);
                // A grey decode needs only the base frame.
                if (image != nullptr) {
                    // Only a grey decode may succeed on a prefix, and only when the prefix holds
                    // the entire base frame. A cut colour layer must make a colour decode fail.
                    EXPECT_EQ(flag, 0) << n;
                    EXPECT_GE(n, ccf_header_frame_size(picture.data())) << n;
                    continue;
                }
                const int status = ccf_error_status();
                EXPECT_TRUE(status == 1 || status == 2 || status == 4) << n << " " << status;
            }
        }
        // 0xFFFFFFFF is the length most likely to wrap: with a block header of 5 added it becomes
        // 4 in 32 bits and would pass a careless bounds check. Flag 1 is used because the layer
        // blocks are not read in a grey decode.
        for (std::size_t offset : lengthOffsets(picture)) {
            Bytes broken = picture;
            for (std::size_t k = 0; k < 4; ++k)
                broken[offset + k] = 0xFF;
            EXPECT_EQ(decode(broken, 1), nullptr) << offset;
            EXPECT_EQ(ccf_error_status(), kCcfStatusFailure) << offset;
        }
        // Any four bytes set anywhere: a picture or a refusal, never a fault.
        for (std::size_t offset = 0; offset + 4 <= picture.size(); ++offset) {
            Bytes broken = picture;
            for (std::size_t k = 0; k < 4; ++k)
                broken[offset + k] = 0xFF;
            decode(broken, 1);
        }
    }
}

// With LUMEN_CCF_SEED_DIR set, writes the pictures there as fuzz seeds (last byte: the flag).
TEST(CcfDecode, WritesSeedsWhenAsked)
{
    const char* folder = std::getenv("LUMEN_CCF_SEED_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "LUMEN_CCF_SEED_DIR not set";
    for (const auto& [name, picture] : samplePictures()) {
        // Binary mode keeps bytes that look like line ends unchanged. The folder must already
        // exist, as ofstream does not create it.
        std::ofstream out(std::string(folder) + "/" + name + ".ccf", std::ios::binary);
        out.write(
            reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        out.put(1);
        // A failed state stays set on the stream, so one check after the last write also covers a
        // failed open.
        ASSERT_TRUE(out.good());
    }
}

} // namespace
