// Region composition a byte at a time: each region byte lands on one or two page bytes, shifted by
// the region's x position within a byte, and only the page bits it covers change.
#include "reader/codecs/jbig2/Jbig2PageCompose.h"

#include <cstring>

namespace {

inline std::uint8_t combine(std::uint8_t page, std::uint8_t region, std::uint8_t covered, Jbig2Operator op)
{
    std::uint8_t result;
    switch (op) {
    case kJbig2Or:
        result = page | region;
        break;
    case kJbig2And:
        result = page & region;
        break;
    case kJbig2Xor:
        result = page ^ region;
        break;
    case kJbig2Xnor:
        result = static_cast<std::uint8_t>(~(page ^ region));
        break;
    default:
        result = region;
        break;
    }
    return static_cast<std::uint8_t>((page & ~covered) | (result & covered));
}

} // namespace

void jbig2_fill_bitmap(Jbig2Bitmap* bitmap, int value) noexcept
{
    if (bitmap->data.empty())
        return;
    if (value == 0) {
        std::memset(bitmap->data.data(), 0, bitmap->data.size());
        return;
    }
    const std::uint32_t tail = bitmap->width % 8;
    const std::uint8_t last = tail == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF00 >> tail);
    for (std::uint32_t y = 0; y < bitmap->height; ++y) {
        std::uint8_t* row = bitmap->data.data() + std::size_t { y } * bitmap->stride;
        std::memset(row, 0xFF, bitmap->rowBytes);
        row[bitmap->rowBytes - 1] = last;
    }
}

void jbig2_compose(
    Jbig2Bitmap* page, const Jbig2Bitmap& region, std::uint32_t x, std::uint32_t y, Jbig2Operator op) noexcept
{
    const std::uint32_t shift = x % 8;
    const std::uint32_t tail = region.width % 8;
    const std::uint8_t lastCovered = tail == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF00 >> tail);
    for (std::uint32_t ry = 0; ry < region.height; ++ry) {
        const std::uint8_t* source = region.data.data() + std::size_t { ry } * region.stride;
        std::uint8_t* target = page->data.data() + std::size_t { y + ry } * page->stride + x / 8;
        for (std::uint32_t b = 0; b < region.rowBytes; ++b) {
            const std::uint8_t covered = b + 1 == region.rowBytes ? lastCovered : 0xFF;
            const std::uint8_t value = source[b] & covered;
            target[b] = combine(target[b], static_cast<std::uint8_t>(value >> shift),
                static_cast<std::uint8_t>(covered >> shift), op);
            // The low bits that spill into the next page byte, which exists whenever they cover a
            // pixel: the region lies within the page.
            const auto spilled = static_cast<std::uint8_t>((covered << (8 - shift)) & 0xFF);
            if (shift != 0 && spilled != 0)
                target[b + 1] = combine(
                    target[b + 1], static_cast<std::uint8_t>((value << (8 - shift)) & 0xFF), spilled, op);
        }
    }
}
