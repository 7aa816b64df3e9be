// Fuzz target for the JBIG2 decoder: the input is opened as a JBIG2 file and, when its page is
// small enough (the cap below keeps each run fast), decoded; the bits beyond the page width must
// stay clear. The same input is then decoded as a plane stream into a 64 × 64 8-bit target and a
// 64 × 64 bilevel one (streams of version 1 only: the others are refused at once), where
// anything but 0 or −1 is a fault, and through the plane-layer front end, where a packed page
// may set only the bits asked for.
#include "support/FuzzCheck.h"
#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "reader/codecs/ccf/CcfPlaneLayer.h"
#include "reader/codecs/jbig2/Jbig2Decoder.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint64_t kMaxPagePixels = 1u << 20;
constexpr std::int32_t kTargetSide = 64;

void decodeFile(const std::uint8_t* data, std::size_t size)
{
    Jbig2Decoder decoder;
    decoder.data = data;
    decoder.length = size;
    if (jbig2_open(&decoder) != 0)
        return;
    CHECK(decoder.pageCount == 1);
    Jbig2Page& page = decoder.pages[0];
    if (std::uint64_t { page.width } * page.height <= kMaxPagePixels
        && jbig2_alloc_bitmap(page.width, page.height, &page.bitmap) == 0) {
        jbig2_decode_page(&page);
        const Jbig2Bitmap& bitmap = page.bitmap;
        CHECK(bitmap.data.size() == std::size_t { bitmap.stride } * bitmap.height);
        for (std::uint32_t y = 0; y < bitmap.height; ++y) {
            for (std::uint32_t x = bitmap.width; x < bitmap.stride * 8; ++x)
                CHECK(((bitmap.data[std::size_t { y } * bitmap.stride + x / 8] >> (7 - x % 8)) & 1) == 0);
        }
        jbig2_free_bitmap(&page.bitmap);
    }
    jbig2_close(&decoder);
    CHECK(jbig2_tables().mps == nullptr);
}

// The plane-layer front end: one page per bit into one plane (8 bits asked), and a packed page of
// 2 bits spread over two planes.
void decodePlaneLayer(const std::uint8_t* data, std::size_t size)
{
    static std::uint8_t first[kTargetSide * kTargetSide];
    static std::uint8_t second[kTargetSide * kTargetSide];
    std::uint8_t* planes[2] = { first, second };
    std::int32_t width = 0, height = 0;
    const int eightBits[1] = { 8 };
    const int planeOfBit[8] = {};
    const int positions[8] = { 7, 6, 5, 4, 3, 2, 1, 0 };
    int result = ccf_decode_plane_layer(
        kTargetSide, kTargetSide, &width, &height, 1, planes, eightBits, planeOfBit, positions, size, data);
    CHECK(result == 0 || result == 1);
    CHECK(result != 0 || (width == kTargetSide && height == kTargetSide));
    const int oneBitEach[2] = { 1, 1 };
    const int twoPlanes[2] = { 0, 1 };
    const int packedPositions[2] = { 7, 0 };
    result = ccf_decode_plane_layer(kTargetSide, kTargetSide, &width, &height, 2, planes, oneBitEach,
        twoPlanes, packedPositions, size, data);
    CHECK(result == 0 || result == 1);
    for (std::size_t i = 0; result == 0 && i < sizeof first; ++i)
        CHECK((first[i] | 0x80) == 0x80 && (second[i] | 0x01) == 0x01);
}

void decodePlanes(const std::uint8_t* data, std::size_t size, std::int32_t depth)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, kTargetSide, kTargetSide, depth, 0, 1, 0, 0 };
    PlanarImage* image = kp_create(header);
    CHECK(image != nullptr);
    PlanarImage* target = image;
    const int result = jbig2_planes_decode(data, size, &target, 8);
    CHECK(result == 0 || result == -1);
    CHECK(target == image);
    kp_free(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    decodeFile(data, size);
    // Streams of another version are refused with a message at once; leaving them out keeps the
    // run's output readable.
    if (size >= 2 && data[0] == 1) {
        decodePlanes(data, size, 8);
        decodePlanes(data, size, 1);
        decodePlaneLayer(data, size);
    }
    return 0;
}
