// Fuzz target for BMP files: the input is loaded from memory with kp_LoadBitmap and the packed DIB
// turned into a planar image. What loads must be an uncompressed DIB within the size caps; the
// planar image must convert back to a DIB and from it to the same planes, and an 8-bit DIB must
// come back from its own run-length coding. Pictures above a few million pixels are skipped before
// loading (their refusals are cheap, but loading them is slow); sizes the loader refuses still run.
#include "support/FuzzCheck.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/DibRle.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kMaxPixels = 1 << 22;

struct FreeDib {
    void operator()(std::uint8_t* dib) const noexcept { std::free(dib); }
};
using Dib = std::unique_ptr<std::uint8_t, FreeDib>;

struct FreeImage {
    void operator()(PlanarImage* image) const noexcept { kp_free(image); }
};
using Image = std::unique_ptr<PlanarImage, FreeImage>;

bool isLargePicture(const std::uint8_t* data, std::size_t size)
{
    if (size < 26)
        return false;
    const auto width = static_cast<std::int32_t>(readLe32(data + 18));
    const auto height = static_cast<std::int32_t>(readLe32(data + 22));
    const bool isInRange = width >= 1 && height >= 1 && width <= kKipMaxSide && height <= kKipMaxSide;
    return isInRange && std::int64_t { width } * height > kMaxPixels;
}

Dib loadFromMemory(std::vector<std::uint8_t>& bytes)
{
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr)
        return nullptr;
    Dib dib(kp_LoadBitmap(stream));
    std::fclose(stream);
    return dib;
}

// Planes to a DIB and back give the same image.
void checkRoundTrip(PlanarImage* image)
{
    std::uint8_t* raw = nullptr;
    CHECK(kp_PlanarToDib(image, &raw) == 0);
    Dib dib(raw);
    Image back(kp_PackedDibToPlanar(raw));
    CHECK(back != nullptr);
    CHECK(std::memcmp(back->header, image->header, sizeof image->header) == 0);
    CHECK(std::memcmp(back->pixels, image->pixels, kp_buffer_bytes(image->header)) == 0);

    if (readLe16(raw + kDibBitCount) != 8)
        return;
    const std::uint64_t offset = dibBitsOffset(raw);
    const auto plainBytes = static_cast<std::size_t>(dibImageBytes(raw));
    std::vector<std::uint8_t> plain(raw + offset, raw + offset + plainBytes);
    CHECK(encodeRle8(raw) == 0);
    if (readLe32(raw + kDibCompression) != kDibRle8)
        return;
    std::vector<std::uint8_t> coded(raw + offset, raw + offset + readLe32(raw + kDibImageSize));
    CHECK(coded.size() < plainBytes);
    std::FILE* stream = fmemopen(coded.data(), coded.size(), "rb");
    CHECK(stream != nullptr);
    std::vector<std::uint8_t> decoded(plainBytes, 0);
    CHECK(decodeRle8(stream, decoded.data(), kp_width(image), kp_height(image)) == 0);
    std::fclose(stream);
    CHECK(decoded == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || isLargePicture(data, size))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    Dib dib = loadFromMemory(bytes);
    if (!dib)
        return 0;
    const std::uint8_t* header = dib.get();
    const auto width = static_cast<std::int32_t>(readLe32(header + kDibWidth));
    const auto height = static_cast<std::int32_t>(readLe32(header + kDibHeight));
    CHECK(readLe32(header + kDibSize) == kDibHeaderBytes);
    CHECK(width >= 1 && height >= 1 && width <= kKipMaxSide && height <= kKipMaxSide);
    const std::uint32_t compression = readLe32(header + kDibCompression);
    CHECK(compression == kDibUncompressed || compression == kDibBitFields);
    Image image(kp_PackedDibToPlanar(header));
    CHECK(image != nullptr);
    CHECK(kp_width(image.get()) == width && kp_height(image.get()) == height);
    const std::int32_t depth = kp_depth(image.get());
    const std::int32_t planes = kp_planes(image.get());
    CHECK((depth == 1 && planes == 1) || (depth == 8 && (planes == 1 || planes == 3)));
    checkRoundTrip(image.get());
    return 0;
}
