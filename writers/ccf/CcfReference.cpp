/*
 * Works out the expected pixel values of a CCF picture with plain tables and integer sums. The
 * table functions turn level numbers or samples into bytes, doublePlane and patchLayout handle
 * geometry, and the three public conversions share one loop, convert, which takes the rule for a
 * single pixel as a parameter. No state is kept between calls, and input outside a function's
 * checked range raises std::invalid_argument. Rounding is part of the result here, so reordering a
 * formula can change the expected bytes.
 */
#include "writers/ccf/CcfReference.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ccfgen {

// Rounds s × (range − 1) / (levels − 1) to the nearest integer by adding half the divisor, with
// everything doubled to stay in integers. With 8 levels and range 256, s = 1 gives (510 + 7) / 14
// = 36. A range above 256 would not fit the byte entries.
std::vector<uint8_t> expansionTable(int levels, int range)
{
    if (levels < 2)
        throw std::invalid_argument("a level table needs two levels at least");
    std::vector<uint8_t> table(static_cast<std::size_t>(levels));
    for (int s = 0; s < levels; ++s)
        table[s] = static_cast<uint8_t>((2LL * s * (range - 1) + (levels - 1)) / (2LL * (levels - 1)));
    return table;
}

std::vector<uint8_t> levelTable(int levels)
{
    if (levels < 2)
        throw std::invalid_argument("a level table needs two levels at least");
    std::vector<uint8_t> table(static_cast<std::size_t>(levels));
    // With 3 levels the middle entry is ⌊127.5 + 0.5⌋ = 128, so halves round up.
    for (int i = 0; i < levels; ++i)
        table[i] = static_cast<uint8_t>(std::floor(i * 255.0 / (levels - 1) + 0.5));
    return table;
}

std::array<uint8_t, 256> toneTable(int tone)
{
    std::array<uint8_t, 256> table {};
    // The identity needs its own branch: toneCurve(1000) has g(i) = i + 1 and g(0) = 0, so its
    // entry 1 would be 2.
    if (tone == 1000) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(i);
        return table;
    }
    if (tone == 2000) {
        // Square-root rise over the dark end, a straight line after it, then saturation.
        for (int i = 1; i <= 64; ++i)
            table[i] = static_cast<uint8_t>(static_cast<int>(16 * std::sqrt(static_cast<double>(i))) + 1);
        for (int i = 65; i <= 190; ++i)
            table[i] = static_cast<uint8_t>(i + 65);
        for (int i = 191; i < 256; ++i)
            table[i] = 255;
        return table;
    }
    return toneCurve(tone);
}

std::array<uint8_t, 256> toneCurve(int tone)
{
    if (tone <= 0)
        throw std::invalid_argument("the tone parameter must be positive");
    auto g = [tone](int i) {
        // g(0) is set to 0 so that the first step carries the whole of g(1); at T = 2000 that is
        // 17.
        return i == 0 ? 0 : static_cast<int>(256.0 * std::pow(i / 256.0, 1000.0 / tone)) + 1;
    };
    std::array<uint8_t, 256> table {};
    int entry = 0;
    for (int i = 1; i < 256; ++i) {
        // The minimum step of 1 keeps entries rising where g is flat. At T = 500, g(1) and g(2)
        // are both 1, yet the entries become 1 and 2. Once 255 is reached it stays.
        entry = entry >= 255 ? 255 : std::min(255, entry + std::max(1, g(i) - g(i - 1)));
        table[i] = static_cast<uint8_t>(entry);
    }
    return table;
}

void applyTone(GreyImage& image, int tone)
{
    const std::array<uint8_t, 256> table = toneTable(tone);
    for (uint8_t& sample : image.pixels)
        sample = table[sample];
}

GreyImage doublePlane(const GreyImage& source, int targetWidth, int targetHeight)
{
    if ((targetWidth != 2 * source.width && targetWidth != 2 * source.width + 1)
        || (targetHeight != 2 * source.height && targetHeight != 2 * source.height + 1) || source.width < 1
        || source.height < 1)
        throw std::invalid_argument("the target must be twice the source, or one more");
    GreyImage target(targetWidth, targetHeight);
    // The clamp serves odd targets: for a source 2 wide and a target 5 wide, x = 4 would read
    // column 2 and takes column 1 instead.
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x)
            target.pixels[static_cast<std::size_t>(y) * targetWidth + x]
                = source.at(std::min(x / 2, source.width - 1), std::min(y / 2, source.height - 1));
    return target;
}

PatchLayout patchLayout(long long markedBlocks)
{
    // The row count is 8 × blocks / 65500 rounded up. For 8189 blocks that is 2 rows, and the
    // block count then rises to 8190. Zero blocks give zero rows, which the test below keeps out
    // of the remainder.
    PatchLayout layout { (8 * markedBlocks + 65499) / 65500, markedBlocks };
    if (layout.rows > 0 && layout.blocks % layout.rows != 0)
        layout.blocks += layout.rows - layout.blocks % layout.rows;
    return layout;
}

namespace {

int clampByte(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 0, 255));
}

template <typename Pixel>
RgbImage convert(const GreyImage& p0, const GreyImage& p1, const GreyImage& p2, Pixel pixel)
{
    if (!(p0.width == p1.width && p0.width == p2.width && p0.height == p1.height && p0.height == p2.height))
        throw std::invalid_argument("the three planes must be of one size");
    RgbImage out(p0.width, p0.height);
    for (std::size_t i = 0; i < p0.pixels.size(); ++i) {
        // The pixel function must return values from 0 to 255, since the cast to a byte would wrap
        // others.
        const std::array<int, 3> rgb = pixel(p0.pixels[i], p1.pixels[i], p2.pixels[i]);
        for (int c = 0; c < 3; ++c)
            out.pixels[i * 3 + c] = static_cast<uint8_t>(rgb[c]);
    }
    return out;
}

} // namespace

// Adding half the divisor rounds positive sums to nearest; negative ones end at 0 through the
// clamp either way. For (128, 128, 228) red is 268 before clamping, so the result is (255, 57,
// 128).
std::array<int, 3> tablePixel(int y, int cb, int cr)
{
    // The sums of the nine linear tables, divided as C divides: toward zero.
    const long long r = (1000000LL * y + -7LL * (cb - 128) + 1402000LL * (cr - 128) + 500000) / 1000000;
    const long long g = (100000LL * y + -34413LL * (cb - 128) + -71414LL * (cr - 128) + 50000) / 100000;
    const long long b = (1000000LL * y + 1772000LL * (cb - 128) + 15LL * (cr - 128) + 500000) / 1000000;
    return { clampByte(r), clampByte(g), clampByte(b) };
}

// The chroma offsets are folded into the constants, so a and b enter as raw bytes without 128
// taken off. The input (100, 128, 128) gives (139, 78, 111).
std::array<int, 3> formulaPixel(int y, int a, int b)
{
    const long long r = (100000LL * y + 132720LL * a + 76366LL * b - 22765000) / 100000;
    const long long g = (100000LL * y - 37796LL * a - 79486LL * b + 12816000) / 100000;
    const long long bl = (10000LL * y - 15348LL * a + 20899LL * b - 594400) / 10000;
    return { clampByte(r), clampByte(g), clampByte(bl) };
}

RgbImage convertTable(const GreyImage& y, const GreyImage& cb, const GreyImage& cr)
{
    return convert(y, cb, cr, tablePixel);
}

RgbImage convertFormula(const GreyImage& y, const GreyImage& a, const GreyImage& b)
{
    return convert(y, a, b, formulaPixel);
}

RgbImage unconverted(const GreyImage& p0, const GreyImage& p1, const GreyImage& p2)
{
    return convert(p0, p1, p2, [](int a, int b, int c) { return std::array<int, 3> { a, b, c }; });
}

} // namespace ccfgen
