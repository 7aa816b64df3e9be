// Fuzz target for the JBIG2 decoder: the input is opened as a JBIG2 file and, when its page is
// small enough (the cap below keeps each run fast), decoded; the bits beyond the page width must
// stay clear. The same input is then decoded as a plane stream into a 64 × 64 8-bit target and a
// 64 × 64 bilevel one (streams of version 1 only: the others are refused at once), where
// anything but 0 or −1 is a fault.
#include "support/FuzzCheck.h"
#include "reader/codecs/BitPlaneLayer.h"
#include "reader/codecs/Jbig2Decoder.h"
#include "reader/codecs/PlanarImage.h"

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
    }
    return 0;
}
