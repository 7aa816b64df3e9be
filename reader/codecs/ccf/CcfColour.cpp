// The two inverse colour conversions. The table form's nine tables are linear in their index, and
// the luminance tables are the divisors times Y, so each channel is Y plus the floor of the chroma
// sum over the divisor, clamped: a negative total truncates toward zero to at most 0, which the
// clamp makes 0 either way. Those chroma terms are kept per (Cb, Cr) pair, built once.
#include "reader/codecs/ccf/CcfColour.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

std::int32_t floorDiv(std::int32_t value, std::int32_t divisor)
{
    const std::int32_t q = value / divisor;
    return value % divisor != 0 && value < 0 ? q - 1 : q;
}

// For each (Cb, Cr), what R, G and B add to Y.
struct ChromaTables {
    std::array<std::int16_t, 65536> r, g, b;
    ChromaTables()
    {
        for (std::int32_t cb = 0; cb < 256; ++cb) {
            for (std::int32_t cr = 0; cr < 256; ++cr) {
                const std::size_t i = static_cast<std::size_t>(cb) << 8 | static_cast<std::size_t>(cr);
                const std::int32_t u = cb - 128, v = cr - 128;
                r[i] = static_cast<std::int16_t>(floorDiv(-7 * u + 1402000 * v + 500000, 1000000));
                g[i] = static_cast<std::int16_t>(floorDiv(-34413 * u - 71414 * v + 50000, 100000));
                b[i] = static_cast<std::int16_t>(floorDiv(1772000 * u + 15 * v + 500000, 1000000));
            }
        }
    }
};

const ChromaTables& chromaTables()
{
    static const ChromaTables tables;
    return tables;
}

// Y plus a chroma term lies within −384 .. 639 (the terms stay within ±256).
constexpr std::int32_t kClampOffset = 384;

const std::array<std::uint8_t, 1024>& clampTable()
{
    static const std::array<std::uint8_t, 1024> table = [] {
        std::array<std::uint8_t, 1024> out {};
        for (std::int32_t i = 0; i < 1024; ++i) {
            const std::int32_t v = i - kClampOffset;
            out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        return out;
    }();
    return table;
}

std::uint8_t clampByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

bool threePlanes(const PlanarImage* image, std::size_t* count)
{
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
    const ChromaTables& t = chromaTables();
    const std::uint8_t* clamp = clampTable().data() + kClampOffset;
    std::uint8_t* p0 = image->pixels;
    std::uint8_t* p1 = p0 + count;
    std::uint8_t* p2 = p1 + count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t y = p0[i];
        const std::size_t chroma = static_cast<std::size_t>(p1[i]) << 8 | p2[i];
        p0[i] = clamp[y + t.r[chroma]];
        p1[i] = clamp[y + t.g[chroma]];
        p2[i] = clamp[y + t.b[chroma]];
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
        p0[i] = clampByte((100000 * y + 132720 * a + 76366 * b - 22765000) / 100000);
        p1[i] = clampByte((100000 * y - 37796 * a - 79486 * b + 12816000) / 100000);
        p2[i] = clampByte((10000 * y - 15348 * a + 20899 * b - 594400) / 10000);
    }
    return 0;
}
