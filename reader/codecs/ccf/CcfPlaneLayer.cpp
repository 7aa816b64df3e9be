// Plane streams into CCF target planes: the packed route unpacks one interleaved bilevel page, the
// other route lets the bit-plane layer stack its pages into one plane.
#include "reader/codecs/ccf/CcfPlaneLayer.h"

#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::uint8_t kPlaneStreamVersion = 1;
constexpr int kMaxBits = 8;

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};

// Adds 2^position to each pixel of a width-pixel row whose bit is set in the least-significant-
// bit-first source row.
void addBits(std::uint8_t* target, const std::uint8_t* source, std::int32_t width, int position)
{
    const auto value = static_cast<std::uint8_t>(1u << position);
    for (std::int32_t x = 0; x < width; x += 8) {
        const std::uint8_t byte = source[x / 8];
        if (byte == 0)
            continue;
        const std::int32_t count = width - x < 8 ? width - x : 8;
        for (std::int32_t k = 0; k < count; ++k) {
            if (byte & (1u << k))
                target[x + k] = static_cast<std::uint8_t>(target[x + k] + value);
        }
    }
}

int decodePacked(std::int32_t width, std::int32_t height, int planeCount, std::uint8_t* const* planes,
    int bits, const int* planeOfBit, const int* positionOfBit, std::uint64_t length,
    const std::uint8_t* stream)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height * bits, 1, 0, 1, 0, 0 };
    std::unique_ptr<PlanarImage, ImageDeleter> page(kp_create(header));
    if (page == nullptr)
        return 1;
    PlanarImage* target = page.get();
    if (jbig2_planes_decode(stream, length, &target, kMaxBits) != 0)
        return 1;
    for (int p = 0; p < planeCount; ++p)
        ccf_fill_plane(width, height, planes[p], 0);
    // Page row y × B + k holds row y of bit k.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int k = 0; k < bits; ++k) {
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* source = page->pixels + (static_cast<std::size_t>(y) * bits + k) * rowBytes;
            addBits(
                planes[planeOfBit[k]] + static_cast<std::size_t>(y) * width, source, width, positionOfBit[k]);
        }
    }
    return 0;
}

} // namespace

void ccf_fill_plane(std::int32_t width, std::int32_t height, std::uint8_t* plane, std::uint8_t value) noexcept
{
    if (width > 0 && height > 0)
        std::memset(plane, value, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

int ccf_decode_plane_layer(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, int planeCount, std::uint8_t* const* planes, const int* bitsPerPlane,
    const int* planeOfBit, const int* positionOfBit, std::uint64_t length,
    const std::uint8_t* stream) noexcept
{
    if (stream == nullptr || length < 2 || stream[0] != kPlaneStreamVersion)
        return 1;
    if (width < 1 || height < 1 || width > kKipMaxSide || height > kKipMaxSide || planeCount < 1)
        return 1;
    int bits = 0;
    for (int p = 0; p < planeCount; ++p) {
        if (bitsPerPlane[p] < 0 || bitsPerPlane[p] > kMaxBits)
            return 1;
        bits += bitsPerPlane[p];
    }
    // No bit to decode, or more than a byte holds.
    if (bits < 1 || bits > kMaxBits)
        return 1;
    for (int k = 0; k < bits; ++k) {
        if (planeOfBit[k] < 0 || planeOfBit[k] >= planeCount || positionOfBit[k] < 0
            || positionOfBit[k] >= kMaxBits)
            return 1;
    }
    const int streamPlanes = stream[1];
    int result = 1;
    try {
        if (streamPlanes == 1 && bits != 1) {
            result = decodePacked(
                width, height, planeCount, planes, bits, planeOfBit, positionOfBit, length, stream);
        } else if (planeCount == 1 && streamPlanes <= bits) {
            // A stream with more pages than the bits asked would fill bits the caller did not ask for.
            // The pages go straight into the target, the first one writing every pixel.
            if (jbig2_planes_decode_into(stream, length, static_cast<std::uint32_t>(width),
                    static_cast<std::uint32_t>(height), planes[0], kMaxBits)
                == 0)
                result = 0;
        }
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    if (result == 0) {
        *outWidth = width;
        *outHeight = height;
    }
    return result;
}
