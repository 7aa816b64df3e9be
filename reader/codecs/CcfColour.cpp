// The two inverse colour conversions. The table form keeps its nine tables linear in the index,
// built once per thread; the sums stay in 32 bits (the largest, 255 × 1000000 + 127 × 1772000, is
// below 2^31).
#include "reader/codecs/CcfColour.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Converts three-plane pictures to RGB in place, in integer arithmetic. Both entry points first
// ask threePlanes for the pixel count, which is also the distance between planes, since planes 0,
// 1 and 2 lie back to back without padding. The table form then sums three lookups per channel and
// divides; the other form evaluates its formula directly. The red and blue tables are scaled by
// 1000000 and the green ones by 100000, and each Cr table also carries half its divisor, so that a
// non-negative sum rounds to nearest.
struct YccTables {
    std::array<std::int32_t, 256> rY, rCb, rCr, gY, gCb, gCr, bY, bCb, bCr;
    YccTables()
    {
        for (std::int32_t i = 0; i < 256; ++i) {
            const std::int32_t c = i - 128;
            rY[i] = 1000000 * i;
            rCb[i] = -7 * c;
            rCr[i] = 1402000 * c + 500000;
            gY[i] = 100000 * i;
            gCb[i] = -34413 * c;
            gCr[i] = -71414 * c + 50000;
            bY[i] = 1000000 * i;
            bCb[i] = 1772000 * c;
            bCr[i] = 15 * c + 500000;
        }
    }
};

const YccTables& yccTables()
{
    // Constructed by the first call and shared by later ones; the language guarantees that
    // concurrent first calls build it once.
    static const YccTables tables;
    return tables;
}

std::uint8_t clampByte(std::int32_t value)
{
    // Clamped before narrowing, since the cast alone would wrap 256 to 0.
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

bool threePlanes(const PlanarImage* image, std::size_t* count)
{
    // The null test must come first, and the size tests keep negative sides out of the unsigned
    // product; *count is written only on success.
    if (image == nullptr || kp_planes(image) < 3 || kp_width(image) < 1 || kp_height(image) < 1)
        return false;
    *count = static_cast<std::size_t>(kp_width(image)) * static_cast<std::size_t>(kp_height(image));
    return true;
}

} // namespace

int ccf_ycc_to_rgb_table(PlanarImage* image) noexcept
{
    std::size_t count = 0;
    if (!threePlanes(image, &count))
        return 0;
    const YccTables& t = yccTables();
    std::uint8_t* p0 = image->pixels;
    std::uint8_t* p1 = p0 + count;
    std::uint8_t* p2 = p1 + count;
    for (std::size_t i = 0; i < count; ++i) {
        // All three samples are read before any is written, because the results replace them. Y
        // 100, Cb 128, Cr 228 gives red 240700000 / 1000000 = 240, green 2908600 / 100000 = 29 and
        // blue 100501500 / 1000000 = 100.
        const std::uint8_t y = p0[i], cb = p1[i], cr = p2[i];
        p0[i] = clampByte((t.rY[y] + t.rCb[cb] + t.rCr[cr]) / 1000000);
        p1[i] = clampByte((t.gY[y] + t.gCb[cb] + t.gCr[cr]) / 100000);
        p2[i] = clampByte((t.bY[y] + t.bCb[cb] + t.bCr[cr]) / 1000000);
    }
    return 0;
}

int ccf_ycc_to_rgb(PlanarImage* image) noexcept
{
    std::size_t count = 0;
    if (!threePlanes(image, &count))
        return 0;
    std::uint8_t* p0 = image->pixels;
    std::uint8_t* p1 = p0 + count;
    std::uint8_t* p2 = p1 + count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t y = p0[i], a = p1[i], b = p2[i];
        // With all three samples at 128 the quotients are 167, 106 and 139.
        p0[i] = clampByte((100000 * y + 132720 * a + 76366 * b - 22765000) / 100000);
        p1[i] = clampByte((100000 * y - 37796 * a - 79486 * b + 12816000) / 100000);
        p2[i] = clampByte((10000 * y - 15348 * a + 20899 * b - 594400) / 10000);
    }
    return 0;
}
