// Pixel converters between DIB rows and planar images. DIB rows run bottom-up: planar row y is
// DIB row height − 1 − y. Colour-table entries are 4 bytes: blue, green, red, reserved.
#include "reader/codecs/kip/bmp/DibConvert.h"

#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/KipMaskBits.h"

#include <cstddef>
#include <cstring>

namespace {

// Moves pixels between the bottom-up rows of a DIB and the top-down planes of a planar image. Each
// converter checks the image's depth and plane count with isForm and refuses an unsuitable one
// before writing a pixel. geometryOf then turns the image header into sizes, from which row
// addresses are worked out. Those sizes come from the planar image, not from the DIB header, so
// the caller must make sure that both describe the same width and height and that the target
// buffer is already large enough. Nothing is allocated or kept between calls.
enum : int { kDone = 0, kWrongForm = 18 };

// Header fields are converted to std::size_t once, so the offset products in dibRow and planarRow
// are not computed in 32-bit int. A negative field would turn into a huge size, so width and
// height must be positive.
struct Geometry {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t planes = 0;
    std::size_t planeBytes = 0;
    std::size_t rowBytes = 0; // of one planar row
    std::size_t stride = 0; // of one DIB row
};

Geometry geometryOf(const PlanarImage* image, unsigned bitCount) noexcept
{
    Geometry g;
    g.width = static_cast<std::size_t>(image->header[kKipWidth]);
    g.height = static_cast<std::size_t>(image->header[kKipHeight]);
    g.planes = static_cast<std::size_t>(image->header[kKipPlanes]);
    g.planeBytes = static_cast<std::size_t>(kp_plane_bytes(image->header));
    // Planar rows end on a byte, not on a multiple of 4: a bilevel row 10 pixels wide takes 2
    // bytes here, but 4 in the DIB.
    g.rowBytes = image->header[kKipDepth] == 1 ? (g.width + 7) / 8 : g.width;
    g.stride = static_cast<std::size_t>(dibStride(static_cast<std::int64_t>(g.width), bitCount));
    return g;
}

bool isForm(const PlanarImage* image, int depth, int planes) noexcept
{
    return image->header[kKipDepth] == depth && image->header[kKipPlanes] == planes;
}

// Needs y < height, or the unsigned subtraction wraps. With height 3, planar row 0 is found 2
// strides in and row 2 at the start.
const std::uint8_t* dibRow(const std::uint8_t* bits, const Geometry& g, std::size_t y) noexcept
{
    return bits + (g.height - 1 - y) * g.stride;
}

// Planes are stored one after another, planeBytes apart. The returned pointer is writable even
// though the image is const; the planar-to-DIB converters only read through it.
std::uint8_t* planarRow(
    const PlanarImage* image, const Geometry& g, std::size_t plane, std::size_t y) noexcept
{
    return image->pixels + plane * g.planeBytes + y * g.rowBytes;
}

// Palette converters share one walk: `indexAt` gives the table index of pixel x of a DIB row.
// Blue, green and red sit at bytes 0, 1 and 2 of an entry; `greyByte` is the one a single 8-bit
// plane takes.
template <typename IndexAt>
int paletteToPlanar(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image, unsigned bitCount,
    int greyByte, IndexAt indexAt) noexcept
{
    const std::uint32_t count = dibColourCount(dib);
    // Without this test, count - 1 would wrap to the largest 32-bit value and the index clamp
    // below would no longer limit anything.
    if (count == 0)
        return kWrongForm;
    const std::uint32_t last = count - 1;
    const std::uint8_t* table = dib + kDibHeaderBytes;
    const Geometry g = geometryOf(image, bitCount);
    const bool isBilevel = isForm(image, 1, 1);
    if (isBilevel && bitCount != 1)
        return kWrongForm;
    if (!isBilevel && !isForm(image, 8, 1) && !isForm(image, 8, 3))
        return kWrongForm;
    for (std::size_t y = 0; y < g.height; ++y) {
        const std::uint8_t* source = dibRow(bits, g, y);
        // The loop below only sets bits, so the row must start at 0. This also leaves the unused
        // bits of the last byte at 0.
        if (isBilevel)
            std::memset(planarRow(image, g, 0, y), 0, g.rowBytes);
        for (std::size_t x = 0; x < g.width; ++x) {
            const std::uint32_t index = indexAt(source, x);
            // The clamp keeps the read inside the table: with 16 entries, index 200 reads entry
            // 15.
            const std::uint8_t* entry = table + 4 * std::size_t { index > last ? last : index };
            if (isBilevel) {
                if (entry[1] != 0)
                    planarRow(image, g, 0, y)[x / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
            } else if (g.planes == 1) {
                planarRow(image, g, 0, y)[x] = entry[greyByte];
            } else {
                // Entries are stored blue first, so plane 0 (red) takes byte 2 and plane 2 (blue)
                // takes byte 0.
                for (std::size_t p = 0; p < 3; ++p)
                    planarRow(image, g, p, y)[x] = entry[2 - p];
            }
        }
    }
    return kDone;
}

// Widens a channel of n bits (n ≤ 8) to 8 by repeating its top bits below it.
std::uint8_t widenChannel(std::uint32_t value, int bits) noexcept
{
    // A mask without bits gives width 0, and its channel stays 0 throughout.
    if (bits <= 0)
        return 0;
    const int k = 8 - bits;
    const std::uint32_t shifted = (value << k) & 0xFF;
    // Filling the low bits from the top ones lets full scale reach 255: 6 bits 111111 shift to
    // 11111100, and their top 2 bits complete the byte. At 8 bits nothing is left to fill.
    return static_cast<std::uint8_t>(shifted | (k == 0 ? 0 : shifted >> (8 - k)));
}

int bytesToThreePlanes(const std::uint8_t* bits, PlanarImage* image, unsigned bitCount) noexcept
{
    if (!isForm(image, 8, 3))
        return kWrongForm;
    const Geometry g = geometryOf(image, bitCount);
    const std::size_t step = bitCount / 8;
    for (std::size_t y = 0; y < g.height; ++y) {
        const std::uint8_t* source = dibRow(bits, g, y);
        for (std::size_t x = 0; x < g.width; ++x) {
            // With a step of 4, pixel 5 starts at byte 20: plane 0 reads byte 22, plane 2 reads
            // byte 20, and byte 23 is skipped.
            for (std::size_t p = 0; p < 3; ++p)
                planarRow(image, g, p, y)[x] = source[x * step + 2 - p];
        }
    }
    return kDone;
}

int threePlanesToBytes(const PlanarImage* image, std::uint8_t* bits, unsigned bitCount) noexcept
{
    if (!isForm(image, 8, 3))
        return kWrongForm;
    const Geometry g = geometryOf(image, bitCount);
    const std::size_t step = bitCount / 8;
    for (std::size_t y = 0; y < g.height; ++y) {
        std::uint8_t* target = bits + (g.height - 1 - y) * g.stride;
        for (std::size_t x = 0; x < g.width; ++x) {
            for (std::size_t p = 0; p < 3; ++p)
                target[x * step + 2 - p] = planarRow(image, g, p, y)[x];
        }
        // At 24 bits, 5 pixels fill 15 bytes of a 16-byte stride, so one byte is cleared here.
        std::memset(target + g.width * step, 0, g.stride - g.width * step);
    }
    return kDone;
}

// Bit i moves to bit 7 - i, so 00000110 becomes 01100000.
std::uint8_t reversedBits(std::uint8_t byte) noexcept
{
    std::uint8_t result = 0;
    for (int i = 0; i < 8; ++i)
        result = static_cast<std::uint8_t>(result | ((byte >> i & 1) << (7 - i)));
    return result;
}

} // namespace

int dibToPlanar1(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    return paletteToPlanar(
        dib, bits, image, 1, 1, [](const std::uint8_t* row, std::size_t x) -> std::uint32_t {
            // The leftmost pixel is the top bit: x = 9 reads bit 6 of byte 1. The shift binds
            // tighter than the &.
            return row[x / 8] >> (7 - x % 8) & 1;
        });
}

int dibToPlanar4(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    return paletteToPlanar(
        dib, bits, image, 4, 2, [](const std::uint8_t* row, std::size_t x) -> std::uint32_t {
            // The left pixel of each pair is in the high half of the byte: x = 3 reads the low
            // half of byte 1.
            return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        });
}

int dibToPlanar8(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    return paletteToPlanar(dib, bits, image, 8, 2,
        [](const std::uint8_t* row, std::size_t x) -> std::uint32_t { return row[x]; });
}

// Also serves 16-bit DIBs without bit fields, for which dibColourMasks supplies 5-bit masks.
// Masks, widths and shifts are worked out once, before the pixel loop.
int dibToPlanarMasked(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    if (!isForm(image, 8, 3))
        return kWrongForm;
    std::uint32_t masks[3];
    dibColourMasks(dib, masks);
    int widths[3];
    int shifts[3];
    for (int c = 0; c < 3; ++c) {
        // Only the top 8 bits of a wider mask count.
        while (bitCount32(masks[c]) > 8)
            masks[c] &= masks[c] - 1;
        // Must be counted after the trimming, since widenChannel takes at most 8 bits. A 10-bit
        // mask 0x03FF loses its two lowest bits and becomes 0x03FC: width 8, shift 2.
        widths[c] = bitCount32(masks[c]);
        // An empty mask has no lowest bit to look for, so its shift is set to 0.
        shifts[c] = masks[c] == 0 ? 0 : lowestBit32(masks[c]);
    }
    const Geometry g = geometryOf(image, 16);
    for (std::size_t y = 0; y < g.height; ++y) {
        const std::uint8_t* source = dibRow(bits, g, y);
        for (std::size_t x = 0; x < g.width; ++x) {
            // With mask 0x7C00, pixel 0x5400 gives 21 (10101) after the shift by 10, which widens
            // to 173.
            const std::uint32_t pixel = readLe16(source + 2 * x);
            for (std::size_t c = 0; c < 3; ++c)
                planarRow(image, g, c, y)[x] = widenChannel((pixel & masks[c]) >> shifts[c], widths[c]);
        }
    }
    return kDone;
}

int dibToPlanar24(const std::uint8_t*, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    return bytesToThreePlanes(bits, image, 24);
}

int dibToPlanar32(const std::uint8_t*, const std::uint8_t* bits, PlanarImage* image) noexcept
{
    return bytesToThreePlanes(bits, image, 32);
}

int planarToDib1(const PlanarImage* image, std::uint8_t* bits) noexcept
{
    if (!isForm(image, 1, 1))
        return kWrongForm;
    const Geometry g = geometryOf(image, 1);
    for (std::size_t y = 0; y < g.height; ++y) {
        std::uint8_t* target = bits + (g.height - 1 - y) * g.stride;
        const std::uint8_t* source = planarRow(image, g, 0, y);
        // The unused bits of a row's last byte are carried over too, whatever they hold.
        for (std::size_t i = 0; i < g.rowBytes; ++i)
            target[i] = reversedBits(source[i]);
        // For width 10 this clears 2 bytes: 2 were written and the stride is 4.
        std::memset(target + g.rowBytes, 0, g.stride - g.rowBytes);
    }
    return kDone;
}

int planarToDib8(const PlanarImage* image, std::uint8_t* bits) noexcept
{
    if (!isForm(image, 8, 1))
        return kWrongForm;
    const Geometry g = geometryOf(image, 8);
    for (std::size_t y = 0; y < g.height; ++y) {
        std::uint8_t* target = bits + (g.height - 1 - y) * g.stride;
        std::memcpy(target, planarRow(image, g, 0, y), g.width);
        std::memset(target + g.width, 0, g.stride - g.width);
    }
    return kDone;
}

int planarToDib24(const PlanarImage* image, std::uint8_t* bits) noexcept
{
    return threePlanesToBytes(image, bits, 24);
}
