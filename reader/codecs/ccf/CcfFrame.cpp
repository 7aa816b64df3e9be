// The frame decoder: kinds 0 to 4, the masks and block maps of kinds 1 to 3, the level expansion of
// version-100 frames, the tone table and the patch copy. The runs are copied out of the frame by
// the length reader, which has checked every length against the bytes there.
#include "reader/codecs/ccf/CcfFrame.h"

#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfFrameHeader.h"
#include "reader/codecs/ccf/CcfJpeg.h"
#include "reader/codecs/ccf/CcfPlaneLayer.h"
#include "reader/codecs/ccf/CcfRegionLayer.h"
#include "reader/codecs/ccf/CcfStream.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::int32_t kBlock = 8;
constexpr std::int32_t kMaskRowWidth = 256; // packed block masks: 32 blocks per row of 8 lines
constexpr std::uint64_t kPatchRowLimit = 65500;

using Bytes = std::vector<std::uint8_t>;

int fail() noexcept
{
    ccf_set_error_status(kCcfStatusFailure);
    return 1;
}

std::size_t area(std::int32_t width, std::int32_t height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// A plane stream of one bit plane into bytes of 0 and 1, exactly width × height.
int decodeBilevel(std::int32_t width, std::int32_t height, std::uint8_t* target, std::uint64_t length,
    const std::uint8_t* stream)
{
    int bits = 1;
    const int planeOfBit[1] = { 0 };
    const int positionOfBit[1] = { 0 };
    std::uint8_t* const planes[1] = { target };
    std::int32_t w = 0, h = 0;
    if (ccf_decode_plane_layer(
            width, height, &w, &h, 1, planes, &bits, planeOfBit, positionOfBit, length, stream)
        != 0)
        return 1;
    return w == width && h == height ? 0 : 1;
}

std::uint64_t countMarked(const Bytes& map)
{
    std::uint64_t count = 0;
    for (std::uint8_t byte : map)
        count += byte == 1 ? 1 : 0;
    return count;
}

struct Geometry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t mapWidth;
    std::int32_t mapHeight;
};

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// A mask kept at one bit per pixel, as a 1-bit planar image holds it: rows of ceil(W/8) bytes,
// pixel x in bit x mod 8 of byte x / 8, so that byte b of a row holds the row's part of block
// column b. Bits beyond the width are 0.
struct BitMask {
    ImagePtr image;
    std::size_t rowBytes = 0;

    std::uint8_t* row(std::int32_t y) const { return image->pixels + static_cast<std::size_t>(y) * rowBytes; }
    bool at(std::int32_t x, std::int32_t y) const { return ((row(y)[x / 8] >> (x % 8)) & 1) != 0; }
};

// A cleared mask of width × height; false when it cannot be made.
bool makeMask(std::int32_t width, std::int32_t height, BitMask& mask)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, 1, 0, 1, 0, 0 };
    mask.image.reset(kp_create(header));
    mask.rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    return mask.image != nullptr;
}

// A plane stream of one bit plane (or none: a clear mask) into a mask of exactly width × height.
int decodeBilevelMask(
    std::int32_t width, std::int32_t height, BitMask& mask, std::uint64_t length, const std::uint8_t* stream)
{
    // Refused quietly, as the plane layer refuses a stream of another version.
    if (stream == nullptr || length < 2 || stream[0] != 1)
        return 1;
    if (!makeMask(width, height, mask))
        return 1;
    PlanarImage* target = mask.image.get();
    return jbig2_planes_decode(stream, length, &target, 1) == 0 && target == mask.image.get() ? 0 : 1;
}

// The valid pixels of block column bx in a row's byte: all 8 but at the right edge.
std::uint8_t blockColumnBits(const Geometry& g, std::int32_t bx)
{
    const std::int32_t pixels = g.width - bx * kBlock;
    return pixels >= kBlock ? 0xFF : static_cast<std::uint8_t>((1u << pixels) - 1);
}

// Sets the clipped 8 × 8 area of block (bx, by) of the mask from the 8 row bytes of a source mask
// at (sourceColumn, sourceRow), or to all set or all clear when there is no source.
void fillBlock(const Geometry& g, std::int32_t bx, std::int32_t by, const BitMask& mask,
    const BitMask* source, std::int32_t sourceColumn, std::int32_t sourceRow, bool value)
{
    const std::uint8_t valid = blockColumnBits(g, bx);
    for (std::int32_t dy = 0; dy < kBlock && by * kBlock + dy < g.height; ++dy) {
        const std::uint8_t bits
            = source == nullptr ? (value ? 0xFF : 0) : source->row(sourceRow + dy)[sourceColumn];
        mask.row(by * kBlock + dy)[bx] = static_cast<std::uint8_t>(bits & valid);
    }
}

// Kind 3: block map from part 1, mixed-block map from part 2, the packed 8 × 8 masks of part 3.
int decodeBlockMasks(const Geometry& g, const CcfFrameLengths& frame, Bytes& map, BitMask& mask)
{
    const std::uint64_t l1 = frame.lengths[1], l2 = frame.lengths[2], l3 = frame.lengths[3];
    const std::uint8_t* run = frame.parts123.data();
    if (decodeBilevel(g.mapWidth, g.mapHeight, map.data(), l1, run) != 0)
        return 1;
    Bytes mixed(map.size(), 0);
    if (decodeBilevel(g.mapWidth, g.mapHeight, mixed.data(), l2, run + l1) != 0)
        return 1;
    std::uint64_t mixedCount = countMarked(mixed);
    BitMask packed;
    if (l3 < 1 || mixedCount < 1) {
        std::fill(mixed.begin(), mixed.end(), 0);
        mixedCount = 0;
    } else {
        mixedCount = (mixedCount + 31) / 32 * 32;
        const std::uint64_t rows = kBlock * mixedCount / 32;
        if (rows > static_cast<std::uint64_t>(kKipMaxSide))
            return 1;
        if (decodeBilevelMask(kMaskRowWidth, static_cast<std::int32_t>(rows), packed, l3, run + l1 + l2) != 0)
            return 1;
    }
    if (!makeMask(g.width, g.height, mask))
        return 1;
    std::uint64_t next = 0;
    std::size_t k = 0;
    for (std::int32_t by = 0; by < g.mapHeight; ++by) {
        for (std::int32_t bx = 0; bx < g.mapWidth; ++bx, ++k) {
            if (mixed[k] == 0) {
                fillBlock(g, bx, by, mask, nullptr, 0, 0, map[k] != 0);
                continue;
            }
            // Mask n of the packed rows: 32 masks of 8 × 8 side by side per 8 rows.
            fillBlock(g, bx, by, mask, &packed, static_cast<std::int32_t>(next % 32),
                static_cast<std::int32_t>(next / 32 * kBlock), false);
            ++next;
        }
    }
    return 0;
}

// Marks each block that holds a set mask pixel: a row's byte b is its part of block column b.
void maskToBlockMap(const Geometry& g, const BitMask& mask, Bytes& map)
{
    std::fill(map.begin(), map.end(), 0);
    for (std::int32_t y = 0; y < g.height; ++y) {
        const std::uint8_t* row = mask.row(y);
        std::uint8_t* mapRow = map.data() + area(g.mapWidth, y / kBlock);
        for (std::size_t b = 0; b < mask.rowBytes; ++b) {
            if (row[b] != 0)
                mapRow[b] = 1;
        }
    }
}

// Places the patch image's blocks, row by row, at the marked blocks in map order; through the mask
// when there is one.
void copyPatches(const Geometry& g, const Bytes& map, const BitMask* mask, const std::uint8_t* patches,
    std::int32_t patchWidth, std::int32_t patchHeight, std::uint8_t* plane)
{
    const std::int32_t perRow = patchWidth / kBlock;
    const std::int32_t patchRows = patchHeight / kBlock;
    std::size_t k = 0;
    for (std::int32_t row = 0; row < patchRows; ++row) {
        for (std::int32_t column = 0; column < perRow; ++column) {
            while (k < map.size() && map[k] == 0)
                ++k;
            if (k >= map.size())
                return;
            const std::int32_t x0
                = static_cast<std::int32_t>(k % static_cast<std::size_t>(g.mapWidth)) * kBlock;
            const std::int32_t y0
                = static_cast<std::int32_t>(k / static_cast<std::size_t>(g.mapWidth)) * kBlock;
            for (std::int32_t dy = 0; dy < kBlock && y0 + dy < g.height; ++dy) {
                const std::uint8_t* source = patches + area(patchWidth, row * kBlock + dy)
                    + static_cast<std::size_t>(column) * kBlock;
                const std::size_t offset = area(g.width, y0 + dy) + static_cast<std::size_t>(x0);
                // The block's 8 mask pixels of this row in one byte.
                const std::uint8_t maskBits = mask == nullptr ? 0xFF : mask->row(y0 + dy)[x0 / kBlock];
                for (std::int32_t dx = 0; dx < kBlock && x0 + dx < g.width; ++dx) {
                    if ((maskBits >> dx) & 1)
                        plane[offset + dx] = source[dx];
                }
            }
            ++k;
        }
    }
}

// Part 4 as a grey image that fits: null when it does not (the status then set).
ImagePtr decodePart4(const CcfFrameLengths& frame, const CcfJpegFit& fit)
{
    PlanarImage* image = nullptr;
    const int result = ccf_jpeg_decode_fitting(&image, frame.part4.size(), frame.part4.data(), fit);
    ImagePtr owned(image);
    if (result != 0)
        return nullptr;
    return owned;
}

// Kind 4: the stream is the whole plane, so it must be grey and of the frame's exact size.
int decodeJpegPlane(const Geometry& g, const CcfFrameLengths& frame, std::uint8_t* plane)
{
    CcfJpegFit fit;
    fit.width = g.width;
    fit.height = g.height;
    fit.maxComponents = 1;
    ImagePtr image = decodePart4(frame, fit);
    if (image == nullptr)
        return 1;
    std::memcpy(plane, image->pixels, area(g.width, g.height));
    return ccf_tone_map(g.width, g.height, plane, frame.tone);
}

int decodeBody(const Geometry& g, const CcfFrameLengths& frame, int bits, std::uint8_t* plane)
{
    const std::uint32_t* l = frame.lengths;
    const bool above100 = ccf_version_above_100();
    std::int32_t w = 0, h = 0;
    if (l[1] == 0 && l[3] == 0) {
        if (l[4] != 0)
            return decodeJpegPlane(g, frame, plane);
        if (ccf_decode_region_layer(
                g.width, g.height, &w, &h, plane, nullptr, bits, frame.part0.size(), frame.part0.data())
            != 0)
            return 1;
        if (!above100)
            ccf_expand_levels(g.width, g.height, plane, 1 << bits, 256);
        return 0;
    }
    const int kind = l[1] == 0 ? 1 : l[3] == 0 ? 2 : 3;
    // A kind-1 frame reads its mask from the start of the run, where a part 2 would lie.
    if (kind == 1 && l[2] != 0)
        return 1;
    // Kinds 1 and 3 mask pixel by pixel, at one bit per pixel.
    BitMask mask;
    Bytes map(area(g.mapWidth, g.mapHeight), 0);
    if (kind == 1 && decodeBilevelMask(g.width, g.height, mask, l[3], frame.parts123.data()) != 0)
        return 1;
    if (kind == 2 && decodeBilevel(g.mapWidth, g.mapHeight, map.data(), l[1], frame.parts123.data()) != 0)
        return 1;
    if (kind == 3 && decodeBlockMasks(g, frame, map, mask) != 0)
        return 1;
    if (ccf_decode_region_layer(
            g.width, g.height, &w, &h, plane, map.data(), bits, frame.part0.size(), frame.part0.data())
        != 0)
        return 1;
    if (!above100)
        ccf_expand_levels(g.width, g.height, plane, 1 << bits, 256);
    if (kind == 1)
        maskToBlockMap(g, mask, map);

    const std::uint64_t marked = countMarked(map);
    // No marked block: no patch to place (and no patch row count to divide by).
    if (marked == 0)
        return 0;
    std::uint64_t rows = 0, raised = 0;
    ccf_patch_rows(marked, &rows, &raised);
    // The patch image holds at most the raised count of blocks, and at least one block per row.
    CcfJpegFit fit;
    fit.maxPixels = raised * kBlock * kBlock;
    fit.maxComponents = 1;
    ImagePtr patches = decodePart4(frame, fit);
    if (patches == nullptr)
        return 1;
    const std::int32_t patchWidth = kp_width(patches.get());
    const std::int32_t patchHeight = kp_height(patches.get());
    if (patchWidth < kBlock)
        return 1;
    if (ccf_tone_map(patchWidth, patchHeight, patches->pixels, frame.tone) != 0)
        return 1;
    copyPatches(g, map, kind == 2 ? nullptr : &mask, patches->pixels, patchWidth, patchHeight, plane);
    return 0;
}

} // namespace

void ccf_expand_levels(std::int32_t width, std::int32_t height, std::uint8_t* plane, int n, int m) noexcept
{
    if (n < 2 || width < 1 || height < 1)
        return;
    std::uint8_t table[256];
    for (int s = 0; s < 256; ++s) {
        const int value = s < n ? (2 * s * (m - 1) + (n - 1)) / (2 * (n - 1)) : m - 1;
        table[s] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
    }
    const std::size_t count = area(width, height);
    for (std::size_t i = 0; i < count; ++i)
        plane[i] = table[plane[i]];
}

int ccf_tone_table(int tone, std::uint8_t table[256]) noexcept
{
    if (tone <= 0)
        return 1;
    if (tone == 1000) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<std::uint8_t>(i);
        return 0;
    }
    table[0] = 0;
    if (tone == 2000) {
        for (int i = 1; i < 256; ++i) {
            const int value = i <= 64 ? static_cast<int>(16 * std::sqrt(static_cast<double>(i))) + 1 : i + 65;
            table[i] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
        }
        return 0;
    }
    const double exponent = 1000.0 / tone;
    int previousG = 0;
    int entry = 0;
    for (int i = 1; i < 256; ++i) {
        const int g = static_cast<int>(256.0 * std::pow(i / 256.0, exponent)) + 1;
        if (entry < 255) {
            const int step = g - previousG > 1 ? g - previousG : 1;
            entry = entry + step > 255 ? 255 : entry + step;
        }
        table[i] = static_cast<std::uint8_t>(entry);
        previousG = g;
    }
    return 0;
}

int ccf_tone_map(std::int32_t width, std::int32_t height, std::uint8_t* plane, int tone) noexcept
{
    if (tone == 1000)
        return 0;
    std::uint8_t table[256];
    if (ccf_tone_table(tone, table) != 0)
        return 1;
    const std::size_t count = area(width, height);
    for (std::size_t i = 0; i < count; ++i)
        plane[i] = table[plane[i]];
    return 0;
}

void ccf_patch_rows(std::uint64_t marked, std::uint64_t* rows, std::uint64_t* raised) noexcept
{
    *rows = (8 * marked + kPatchRowLimit - 1) / kPatchRowLimit;
    *raised = *rows == 0 ? 0 : (marked + *rows - 1) / *rows * *rows;
}

int ccf_decode_frame(std::int32_t width, std::int32_t height, std::int32_t* outWidth, std::int32_t* outHeight,
    std::uint8_t* plane, std::uint64_t length, const std::uint8_t* data, std::int32_t* outXResolution,
    std::int32_t* outYResolution) noexcept
{
    if (ccf_check_frame(data, length) != 0)
        return fail();
    try {
        CcfFrameLengths frame;
        if (ccf_read_frame_lengths(data, length, &frame) != 0)
            return fail();
        const int bits = frame.params[0] + frame.params[1] + frame.params[2];
        // No level (a table of one level) or more than a byte holds.
        if (bits < 1 || bits > 8)
            return fail();
        if (frame.width != static_cast<std::uint32_t>(width)
            || frame.height != static_cast<std::uint32_t>(height) || width < 1 || height < 1)
            return fail();
        const Geometry g { width, height, (width + kBlock - 1) / kBlock, (height + kBlock - 1) / kBlock };
        if (decodeBody(g, frame, bits, plane) != 0)
            return fail();
        *outWidth = width;
        *outHeight = height;
        *outXResolution = static_cast<std::int32_t>(frame.xResolution);
        *outYResolution = static_cast<std::int32_t>(frame.yResolution);
        return 0;
    } catch (const std::bad_alloc&) {
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
}
