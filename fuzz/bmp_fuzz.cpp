// Fuzz target for BMP files: the input is loaded from memory with kp_LoadBitmapBytes, and through a
// stream with kp_LoadBitmap to the same DIB; the packed DIB turned into a planar image must be the
// one kp_LoadBitmapPlanar makes from the bytes, and that loader refuses what they refuse. What
// loads must be an uncompressed DIB within the size caps and what the file can hold (bit fields
// with their mask words); the planar image must convert back to a DIB and from it to the same
// planes, and an 8-bit DIB must come back from its own run-length coding. Pictures above 65536
// pixels are skipped before loading (their refusals are cheap, but loading them is slow); sizes the
// loader refuses still run.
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
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMaxPixels = 1 << 16;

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

// The same bytes through the stream loader, which reads only as far as the picture needs.
Dib loadFromStream(std::vector<std::uint8_t>& bytes)
{
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr)
        return nullptr;
    Dib dib(kp_LoadBitmap(stream));
    std::fclose(stream);
    return dib;
}

std::size_t dibBytes(const std::uint8_t* dib)
{
    return static_cast<std::size_t>(dibBitsOffset(dib) + dibImageBytes(dib));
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
    std::vector<std::uint8_t> decoded(plainBytes, 0);
    CHECK(decodeRle8(coded.data(), coded.size(), decoded.data(), kp_width(image), kp_height(image)) == 0);
    CHECK(decoded == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || isLargePicture(data, size))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bool isShort = false;
    Dib dib(kp_LoadBitmapBytes(bytes.data(), bytes.size(), &isShort));
    Dib streamed = loadFromStream(bytes);
    CHECK((dib == nullptr) == (streamed == nullptr));
    // The planar loader refuses the same files, its reason handed back as one line.
    std::string refusal;
    Image direct(kp_LoadBitmapPlanar(bytes.data(), bytes.size(), nullptr, &refusal));
    CHECK((direct == nullptr) == (dib == nullptr));
    CHECK(direct == nullptr || refusal.empty());
    CHECK(refusal.find('\n') == std::string::npos);
    if (!dib)
        return 0;
    CHECK(dibBytes(dib.get()) == dibBytes(streamed.get()));
    CHECK(std::memcmp(dib.get(), streamed.get(), dibBytes(dib.get())) == 0);
    const std::uint8_t* header = dib.get();
    const auto width = static_cast<std::int32_t>(readLe32(header + kDibWidth));
    const auto height = static_cast<std::int32_t>(readLe32(header + kDibHeight));
    CHECK(readLe32(header + kDibSize) == kDibHeaderBytes);
    CHECK(width >= 1 && height >= 1 && width <= kKipMaxSide && height <= kKipMaxSide);
    const std::uint32_t compression = readLe32(header + kDibCompression);
    CHECK(compression == kDibUncompressed || compression == kDibBitFields);
    // A loaded picture is one the file could hold: plain rows no larger than the file, codes
    // setting at most 255 pixels a pair of bytes; only codes end early.
    const std::uint32_t original = readLe32(data + 30);
    const bool isCoded = original == kDibRle8 || original == kDibRle4;
    // Bit fields load only with their three mask words: pixels where those words belong are
    // refused (no mask, so no colour, is known).
    if (original == kDibBitFields && (readLe16(data + 28) == 16 || readLe16(data + 28) == 32))
        CHECK(readLe32(data + 10) < 54 || readLe32(data + 10) >= 54 + 3 * 4);
    CHECK(!isShort || isCoded);
    if (isCoded)
        CHECK(std::uint64_t(width) * std::uint64_t(height) <= rleMostPixels(size));
    else
        CHECK(dibImageBytes(header) <= size + 3);
    Image image(kp_PackedDibToPlanar(header));
    CHECK(image != nullptr);
    CHECK(std::memcmp(direct->header, image->header, sizeof image->header) == 0);
    CHECK(std::memcmp(direct->pixels, image->pixels, kp_buffer_bytes(image->header)) == 0);
    CHECK(kp_width(image.get()) == width && kp_height(image.get()) == height);
    const std::int32_t depth = kp_depth(image.get());
    const std::int32_t planes = kp_planes(image.get());
    CHECK((depth == 1 && planes == 1) || (depth == 8 && (planes == 1 || planes == 3)));
    checkRoundTrip(image.get());
    return 0;
}
