// Fuzz target for the bit-plane decoders: the input's last byte picks the plane's width (1 to 32)
// and height (1 to 8) and the threshold of the block driver, the bytes before it are the coded
// stream. Both drivers must leave a 0/1 plane, read nothing past the stream (the sanitizers watch
// the buffer of exactly its size) and zero every block at or below the threshold.
#include "support/FuzzCheck.h"
#include "reader/codecs/kip/coding/ArithmeticCoder.h"
#include "reader/codecs/kip/coding/BitPlaneCoding.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint32_t> contextTable()
{
    std::vector<std::uint32_t> table(kBitplaneContexts);
    for (int context = 0; context < kBitplaneContexts; ++context) {
        const std::uint32_t spread = static_cast<std::uint32_t>(context) * 2654435761u >> 16;
        table[static_cast<std::size_t>(context)] = context % 17 == 0 ? 0
            : context % 19 == 0                                      ? kAcCertain
                                                                     : 1 + spread % 0xFFFF;
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::vector<std::uint32_t> table = contextTable();
    const std::uint8_t options = data[size - 1];
    const std::int32_t width = 1 + (options & 31);
    const std::int32_t height = 1 + (options >> 5);
    const int threshold = options & 3;
    const std::vector<std::uint8_t> stream(data, data + size - 1);
    const std::uint64_t limit = 8 * std::uint64_t { stream.size() };
    std::vector<std::uint8_t> reference(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < reference.size(); ++i)
        reference[i] = static_cast<std::uint8_t>(i % 3 == 0);

    std::vector<std::uint8_t> plane(reference.size(), 0xAA);
    CHECK(bitplane_decode(width, height, reference.data(), plane.data(), table.data(), limit, stream.data())
        == 0);
    for (const std::uint8_t pixel : plane)
        CHECK(pixel <= 1);

    // Three block columns and two block rows, the last of each reaching past the plane.
    const std::int16_t widths[] = { 5, 9, 40 };
    const std::int16_t heights[] = { 3, 10 };
    const std::int16_t levels[] = { 0, 1, 2, 3, 4, 5 };
    plane.assign(reference.size(), 0xAA);
    CHECK(bitplane_decode_blocks(width, height, reference.data(), plane.data(), table.data(), limit,
              stream.data(), 3, widths, 2, heights, levels, threshold)
        == 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const int block = (y < 3 ? 0 : 3) + (x < 5 ? 0 : x < 14 ? 1 : 2);
            const std::uint8_t pixel = plane[static_cast<std::size_t>(y * width + x)];
            CHECK(pixel <= 1);
            CHECK(levels[block] > threshold || pixel == 0);
        }
    }
    return 0;
}
