// Small BMP files built field by field for the tests, and helpers that load them from memory and
// make and compare planar images.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bmptest {

// Releases with std::free, so a Dib may only hold memory from the malloc family, never from new.
struct FreeDib {
    void operator()(std::uint8_t* dib) const noexcept { std::free(dib); }
};
using Dib = std::unique_ptr<std::uint8_t, FreeDib>;

// Images must go back through kp_free, the counterpart of the kp_create call in makeImage.
struct FreeImage {
    void operator()(PlanarImage* image) const noexcept { kp_free(image); }
};
using Image = std::unique_ptr<PlanarImage, FreeImage>;

// The fields of a BMP file; pixelOffset 0 means straight after the table.
struct BmpFields {
    std::int32_t width = 1;
    // Written as its 32-bit two's complement pattern, so a negative height reaches the file
    // unchanged.
    std::int32_t height = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    // Independent of table.size(): bmpBytes writes both as given, so a test can make them
    // disagree.
    std::uint32_t coloursUsed = 0;
    std::uint32_t imageSize = 0;
    // Only the size the header claims. bmpBytes writes 40 bytes of info fields whatever stands
    // here.
    std::uint32_t infoSize = 40;
    std::uint32_t pixelOffset = 0;
    std::vector<std::uint32_t> table; // 0x00RRGGBB per entry, or the three masks
    // Copied as they are, so the caller supplies row order and row padding.
    std::vector<std::uint8_t> pixels;
};

// Lowest byte first: 0x1234 in two bytes becomes 34 12. `bytes` may be at most 4, since a shift by
// 32 is undefined.
inline void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::vector<std::uint8_t> bmpBytes(const BmpFields& f)
{
    // 54 bytes of headers plus four per table entry: a 256-entry table puts the pixels at 54 +
    // 1024 = 1078.
    const auto offset
        = f.pixelOffset != 0 ? f.pixelOffset : static_cast<std::uint32_t>(54 + 4 * f.table.size());
    std::vector<std::uint8_t> out = { 'B', 'M' };
    putLe(out, static_cast<std::uint32_t>(offset + f.pixels.size()), 4);
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, f.infoSize, 4);
    putLe(out, static_cast<std::uint32_t>(f.width), 4);
    putLe(out, static_cast<std::uint32_t>(f.height), 4);
    putLe(out, 1, 2);
    putLe(out, f.bitCount, 2);
    putLe(out, f.compression, 4);
    putLe(out, f.imageSize, 4);
    putLe(out, 2835, 4);
    putLe(out, 3780, 4);
    putLe(out, f.coloursUsed, 4);
    putLe(out, 0, 4);
    for (std::uint32_t entry : f.table)
        putLe(out, entry, 4);
    // Fills a gap before a later offset with zeros. An offset below the end of the table adds
    // nothing, and the pixels then follow the table while the header still names the smaller
    // offset.
    while (out.size() < offset)
        out.push_back(0);
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// kp_LoadBitmap over a copy of `bytes` in memory.
inline Dib loadBytes(std::vector<std::uint8_t> bytes)
{
    // The stream reads straight from the vector's memory. `bytes` is a by-value parameter, so it
    // outlives the stream closed below.
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr)
        return nullptr;
    Dib dib(kp_LoadBitmap(stream));
    std::fclose(stream);
    return dib;
}

inline Image makeImage(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t planes)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, planes, 2835, 3780 };
    return Image(kp_create(header));
}

// A fixed pseudo-random fill; bilevel rows keep the bits past the width clear.
inline void fillPattern(PlanarImage* image, std::uint32_t seed)
{
    const std::int32_t width = kp_width(image);
    const std::int32_t height = kp_height(image);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::int32_t p = 0; p < kp_planes(image); ++p) {
        std::uint8_t* plane = kp_plane(image, p);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                // Unsigned arithmetic wraps, so a seed gives the same pattern on each run. The
                // value comes from bits 16 to 23 because the lowest bit of such a generator merely
                // alternates.
                state = state * 1103515245u + 12345u;
                const auto value = static_cast<std::uint8_t>(state >> 16);
                if (kp_depth(image) == 1) {
                    // Pixels sit lowest bit first: x = 10 is bit 2 of byte 1. Bits are only ever
                    // set, so the plane must start at zero for the pattern to be exact.
                    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
                    if (value & 1)
                        plane[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8]
                            |= static_cast<std::uint8_t>(1u << (x % 8));
                } else {
                    plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                        + static_cast<std::size_t>(x)]
                        = value;
                }
            }
        }
    }
}

// The colour of pixel (x, y) as 0xRRGGBB: bilevel 1 is white, one plane is grey.
inline std::uint32_t pixelOf(PlanarImage* image, std::int32_t x, std::int32_t y)
{
    // Reads the layout that fillPattern writes, with no range check: x and y must lie inside the
    // image.
    const auto width = static_cast<std::size_t>(kp_width(image));
    if (kp_depth(image) == 1) {
        const std::size_t rowBytes = (width + 7) / 8;
        const bool isWhite
            = kp_plane(image, 0)[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8]
                >> (x % 8)
            & 1;
        return isWhite ? 0xFFFFFF : 0;
    }
    const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
    // Multiplying repeats the byte in all three channels: 0x80 becomes 0x808080.
    if (kp_planes(image) == 1)
        return kp_plane(image, 0)[at] * 0x010101u;
    return std::uint32_t { kp_plane(image, 0)[at] } << 16 | std::uint32_t { kp_plane(image, 1)[at] } << 8
        | kp_plane(image, 2)[at];
}

} // namespace bmptest
