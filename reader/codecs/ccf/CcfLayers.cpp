// Layer blocks of types 1 to 3. A JPEG is accepted only when it has exactly the size its layer
// needs, and a patch image only when it holds a block for every mark, so that no copy can run past
// a plane.
#include "reader/codecs/ccf/CcfLayers.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfJpeg.h"
#include "reader/codecs/ccf/CcfPlaneLayer.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Four length bytes and one type byte precede a stream, so blockAt also takes these five off what
// is left before it compares the length.
constexpr std::uint64_t kBlockHead = 5;
constexpr std::uint8_t kJpegBlock = 1;
constexpr std::uint8_t kPlaneBlock = 2;
constexpr std::int32_t kTile = 16;

// Lets every early return below release its decoded picture through kp_free.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// Yields 1 so that a refusal can be written as one return statement.
int fail(int status = kCcfStatusFailure) noexcept
{
    ccf_set_error_status(status);
    return 1;
}

// The stream of the block at the position when it has the type asked and fits in the data.
bool blockAt(const std::uint8_t* data, std::uint64_t length, std::uint64_t position, std::uint8_t type,
    std::uint64_t* streamLength)
{
    // The position is tested first because the subtraction is unsigned and would wrap past the
    // end. With a length of 100 and a position of 96, only 4 bytes are left and the head is not
    // read.
    if (position > length || length - position < kBlockHead)
        return false;
    const std::uint64_t l = ccf_layer_block_length(data + position);
    // Comparing l with a difference avoids a sum that could overflow, and the difference cannot
    // wrap since at least 5 bytes are left. With a length of 100 and a position of 20, a stream
    // may have at most 75 bytes.
    if (data[position + 4] != type || l > length - position - kBlockHead)
        return false;
    *streamLength = l;
    return true;
}

// Also serves as a row offset: area(width, y) is where row y starts. Both factors are widened
// before the product, and neither may be negative, as it would turn into a huge size.
std::size_t area(std::int32_t width, std::int32_t height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

} // namespace

std::uint64_t ccf_layer_block_length(const std::uint8_t* data) noexcept
{
    // Reads the four length bytes only; blockAt looks at the type. Bytes 10, 2, 1, 0 give 10 + 512
    // + 65536 = 66058.
    return std::uint64_t { data[0] } + 256 * std::uint64_t { data[1] } + 65536 * std::uint64_t { data[2] }
    + 1677216 * std::uint64_t { data[3] };
}

PlanarImage* ccf_layer_jpeg_decode(
    const std::uint8_t* data, std::uint64_t length, std::uint64_t* position, const CcfJpegFit& fit) noexcept
{
    std::uint64_t l = 0;
    if (!blockAt(data, length, *position, kJpegBlock, &l)) {
        fail();
        return nullptr;
    }
    // The stream address has to be taken before the position moves. The position moves before
    // decoding, so a JPEG refused by the decoder is still stepped over, while a wrong type or an
    // overlong block leaves the position where it was.
    const std::uint8_t* stream = data + *position + kBlockHead;
    *position += kBlockHead + l;
    PlanarImage* image = nullptr;
    if (ccf_jpeg_decode_fitting(&image, l, stream, fit) != 0) {
        // A refusal may come after the image was made, and this function then still owns it.
        kp_free(image);
        fail();
        return nullptr;
    }
    return image;
}

int ccf_layer_jpeg_full(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept
{
    // Asking for exactly the target's size is what makes the copy below fit the plane.
    CcfJpegFit fit;
    fit.width = kp_width(image);
    fit.height = kp_height(image);
    ImagePtr decoded(ccf_layer_jpeg_decode(data, length, position, fit));
    if (decoded == nullptr)
        return 1;
    // Copies the first decoded plane only. The fit leaves maxComponents at 3, so a colour stream
    // passes too and supplies its R plane.
    std::memcpy(kp_plane(image, plane), decoded->pixels, area(fit.width, fit.height));
    return 0;
}

int ccf_layer_jpeg_half(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept
{
    CcfJpegFit fit;
    // Halves are rounded down: a 101 × 75 picture needs a 50 × 37 JPEG, and ccf_upsample2x fills
    // the odd last column and row.
    fit.width = kp_width(image) / 2;
    fit.height = kp_height(image) / 2;
    // A picture of one column or row has no half-size plane.
    if (fit.width < 1 || fit.height < 1)
        return fail();
    ImagePtr decoded(ccf_layer_jpeg_decode(data, length, position, fit));
    if (decoded == nullptr)
        return 1;
    return ccf_upsample2x(
        decoded->pixels, fit.width, fit.height, kp_plane(image, plane), kp_width(image), kp_height(image));
}

// Uses three blocks in turn: the map, the half-size JPEG that fills the whole plane, and the
// patches that overwrite marked tiles. The patches must come last or the doubled plane would cover
// them. A failure at the patches leaves the plane filled from the half-size JPEG.
int ccf_layer_block_map(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept
{
    const std::int32_t width = kp_width(image);
    const std::int32_t height = kp_height(image);
    std::uint64_t l = 0;
    if (!blockAt(data, length, *position, kPlaneBlock, &l))
        return fail();
    // Rounded down, so a 100 × 40 plane has a 6 × 2 map. Its last 4 columns and 8 rows are never
    // patched and keep the doubled samples.
    const std::int32_t mapWidth = width / kTile;
    const std::int32_t mapHeight = height / kTile;
    std::vector<std::uint8_t> map;
    std::uint64_t marked = 0;
    try {
        map.assign(area(mapWidth, mapHeight), 0);
    } catch (const std::bad_alloc&) {
        return fail(kCcfStatusNoMemory);
    }
    // A plane narrower or lower than one tile has no map to decode: nothing is marked.
    if (!map.empty()) {
        // One bit at position 0 of one target makes each map byte 0 or 1, and a stream of more
        // than one page is refused.
        int bits = 1;
        const int planeOfBit[1] = { 0 };
        const int positionOfBit[1] = { 0 };
        std::uint8_t* const planes[1] = { map.data() };
        std::int32_t w = 0, h = 0;
        if (ccf_decode_plane_layer(mapWidth, mapHeight, &w, &h, 1, planes, &bits, planeOfBit, positionOfBit,
                l, data + *position + kBlockHead)
            != 0)
            return fail();
        for (std::uint8_t byte : map)
            marked += byte == 1 ? 1 : 0;
    }
    *position += kBlockHead + l;
    if (ccf_layer_jpeg_half(data, length, position, image, plane) != 0)
        return 1;
    // The exact sizes stay 0, so only the pixel cap limits the patch image here. With 10 marks it
    // is 11 × 256 + 16 × 65535 = 1051376.
    CcfJpegFit fit;
    // Room for every mark, with a strip of the widest JPEG to spare.
    fit.maxPixels = (marked + 1) * kTile * kTile + std::uint64_t { kTile } * 65535;
    ImagePtr patches(ccf_layer_jpeg_decode(data, length, position, fit));
    if (patches == nullptr)
        return 1;
    // Partial tiles at the right and bottom do not count: a 40 × 32 patch image holds 2 × 2
    // blocks. An image narrower than 16 holds none and passes only when nothing is marked.
    const std::int32_t perStrip = kp_width(patches.get()) / kTile;
    const std::uint64_t blocks = static_cast<std::uint64_t>(perStrip) * (kp_height(patches.get()) / kTile);
    if (blocks < marked)
        return fail();
    std::uint8_t* target = kp_plane(image, plane);
    const std::int32_t patchWidth = kp_width(patches.get());
    std::int32_t strip = 0, slot = 0;
    for (std::int32_t r = 0; r < mapHeight; ++r) {
        for (std::int32_t c = 0; c < mapWidth; ++c) {
            if (map[area(mapWidth, r) + static_cast<std::size_t>(c)] != 1)
                continue;
            // Only marked tiles use up a slot, so with two blocks per strip the third mark reads
            // strip 1, slot 0. The check of blocks against marked keeps the strip inside the patch
            // image.
            if (slot == perStrip) {
                ++strip;
                slot = 0;
            }
            for (std::int32_t dy = 0; dy < kTile; ++dy) {
                const std::uint8_t* source = patches->pixels + area(patchWidth, strip * kTile + dy)
                    + static_cast<std::size_t>(slot) * kTile;
                std::memcpy(target + area(width, r * kTile + dy) + static_cast<std::size_t>(c) * kTile,
                    source, kTile);
            }
            ++slot;
        }
    }
    return 0;
}

int ccf_upsample2x(const std::uint8_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
    std::uint8_t* target, std::int32_t targetWidth, std::int32_t targetHeight) noexcept
{
    if (sourceWidth < 1 || sourceHeight < 1 || targetWidth / 2 != sourceWidth
        || targetHeight / 2 != sourceHeight)
        return fail();
    const bool extraColumn = targetWidth != 2 * sourceWidth;
    for (std::int32_t y = 0; y < targetHeight; ++y) {
        // An odd target height needs the clamp: with 75 rows over 37, row 74 would read source row
        // 37, so it repeats row 36.
        const std::int32_t sy = y / 2 < sourceHeight ? y / 2 : sourceHeight - 1;
        const std::uint8_t* in = source + area(sourceWidth, sy);
        std::uint8_t* out = target + area(targetWidth, y);
        for (std::int32_t x = 0; x < sourceWidth; ++x) {
            out[2 * x] = in[x];
            out[2 * x + 1] = in[x];
        }
        if (extraColumn)
            out[targetWidth - 1] = in[sourceWidth - 1];
    }
    return 0;
}
