// Packed DIBs to planar images and back. The planar form follows the table: a grey table gives one
// 8-bit plane, a 1-bit table of black and white one bilevel plane, anything else three planes.
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "reader/codecs/kip/bmp/DibConvert.h"
#include "reader/codecs/kip/bmp/DibLayout.h"

#include <cstdlib>
#include <cstring>

namespace {

// Builds planar images from packed DIBs and packed DIBs from planar images. On the way in, the
// compression is checked, the table decides depth and planes, kp_create makes the image and
// convertToPlanar fills it. On the way out, form and size are checked before one zeroed block is
// allocated, and header, table and rows are then written into it. A successful result belongs to
// the caller, who releases an image with kp_free and a block with std::free; after a failed
// conversion it is released here.
constexpr std::int32_t kDefaultHeader[kKipHeaderWords] = { 0, 0, 512, 432, 8, 0, 1, 0, 0 };

// The converters' own codes are passed through; kp_DibToPlanar only tells success from failure.
int convertToPlanar(
    const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image, unsigned bitCount) noexcept
{
    switch (bitCount) {
    case 1:
        return dibToPlanar1(dib, bits, image);
    case 4:
        return dibToPlanar4(dib, bits, image);
    case 8:
        return dibToPlanar8(dib, bits, image);
    case 16:
        return dibToPlanarMasked(dib, bits, image);
    case 24:
        return dibToPlanar24(dib, bits, image);
    case 32:
        return dibToPlanar32(dib, bits, image);
    default:
        std::fprintf(stderr, "%d bpp BMP(DIB) image is not supported.\n", static_cast<int>(bitCount));
        return kKipBitmapNotConvertible;
    }
}

} // namespace

// The rows are passed separately, so they need not follow the table in memory.
PlanarImage* kp_DibToPlanar(const std::uint8_t* dib, const std::uint8_t* bits) noexcept
{
    const std::uint32_t compression = readLe32(dib + kDibCompression);
    // Bit fields are let through because their pixels are not compressed; the DIB merely carries
    // its own masks.
    if (compression != kDibUncompressed && compression != kDibBitFields) {
        std::fputs("not support Compressed BMP!\n", stderr);
        return nullptr;
    }
    const unsigned bitCount = readLe16(dib + kDibBitCount);
    std::int32_t header[kKipHeaderWords];
    std::memcpy(header, kDefaultHeader, sizeof header);
    header[kKipWidth] = static_cast<std::int32_t>(readLe32(dib + kDibWidth));
    header[kKipHeight] = static_cast<std::int32_t>(readLe32(dib + kDibHeight));
    header[kKipXResolution] = static_cast<std::int32_t>(readLe32(dib + kDibXPelsPerMeter));
    header[kKipYResolution] = static_cast<std::int32_t>(readLe32(dib + kDibYPelsPerMeter));
    // Above 8 bits there is no palette to judge: what follows the header is mask words or pixels.
    const int palette = bitCount > 8 ? 0 : paletteClass(dib);
    header[kKipPlanes] = palette == 0 ? 3 : 1;
    // Both tests are needed: a black and white table of two entries at 4 or 8 bits must get an
    // 8-bit plane, as paletteToPlanar refuses a bilevel image for those bit counts.
    header[kKipDepth] = palette == 2 && bitCount == 1 ? 1 : 8;
    PlanarImage* image = kp_create(header);
    if (image == nullptr) {
        std::fputs("Cannot alloc memory\n", stderr);
        return nullptr;
    }
    if (convertToPlanar(dib, bits, image, bitCount) != kKipBitmapOk) {
        kp_free(image);
        std::fputs("Cannot transform format (DIB->DODUZE)\n", stderr);
        return nullptr;
    }
    return image;
}

// Only for DIBs whose rows directly follow the table or masks.
PlanarImage* kp_PackedDibToPlanar(const std::uint8_t* dib) noexcept
{
    return kp_DibToPlanar(dib, dib + dibBitsOffset(dib));
}

// *dib is set only on success; on failure it keeps the caller's value.
int kp_PlanarToDib(const PlanarImage* image, std::uint8_t** dib) noexcept
{
    const std::int32_t depth = image->header[kKipDepth];
    const std::int32_t planes = image->header[kKipPlanes];
    if (depth != 1 && depth != 8) {
        std::fprintf(stderr, "%d bit planar image is not supported.\n", static_cast<int>(depth));
        return kKipBitmapUnsupportedDepth;
    }
    if ((depth == 1 && planes != 1) || (depth == 8 && planes != 1 && planes != 3)) {
        std::fprintf(stderr, "plane number %d is not supported.\n", static_cast<int>(planes));
        return kKipBitmapNotConvertible;
    }
    // Refuses a header with no usable buffer size before its width and height are converted to
    // unsigned below.
    if (kp_buffer_bytes(image->header) == 0)
        return kKipBitmapNotConvertible;
    const std::int32_t width = image->header[kKipWidth];
    const std::int32_t height = image->header[kKipHeight];
    const unsigned bitCount = depth == 1 ? 1 : planes == 1 ? 8 : 24;
    const std::uint32_t colours = bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
    const std::uint64_t imageBytes = dibStride(width, bitCount) * static_cast<std::uint64_t>(height);
    // Padding can make the DIB larger than the planes: an 8-bit row of width 1 grows from 1 byte
    // to 4. The 64-bit size is therefore checked on its own, before it is narrowed for the
    // allocation and the size field.
    if (imageBytes > kKipMaxBufferBytes)
        return kKipBitmapNotConvertible;
    auto* block = static_cast<std::uint8_t*>(
        std::calloc(kDibHeaderBytes + 4 * std::size_t { colours } + static_cast<std::size_t>(imageBytes), 1));
    if (block == nullptr)
        return kKipBitmapAllocationFailed;
    writeLe32(block + kDibSize, kDibHeaderBytes);
    writeLe32(block + kDibWidth, static_cast<std::uint32_t>(width));
    writeLe32(block + kDibHeight, static_cast<std::uint32_t>(height));
    writeLe16(block + kDibPlanes, 1);
    writeLe16(block + kDibBitCount, static_cast<std::uint16_t>(bitCount));
    writeLe32(block + kDibCompression, kDibUncompressed);
    writeLe32(block + kDibImageSize, static_cast<std::uint32_t>(imageBytes));
    writeLe32(block + kDibXPelsPerMeter, static_cast<std::uint32_t>(image->header[kKipXResolution]));
    writeLe32(block + kDibYPelsPerMeter, static_cast<std::uint32_t>(image->header[kKipYResolution]));
    writeLe32(block + kDibColoursUsed, colours);
    writeLe32(block + kDibColoursImportant, 0);
    // Bilevel: entry 0 black, entry 1 white (a set bit is white); grey: entry n is n, n, n.
    std::uint8_t* table = block + kDibHeaderBytes;
    // At 24 bits there are no colours, so the loop does nothing and the rows start right after the
    // header.
    for (std::uint32_t i = 0; i < colours; ++i) {
        const auto level = static_cast<std::uint8_t>(bitCount == 1 ? i * 255 : i);
        // Only blue, green and red are set; the reserved byte stays 0 from calloc.
        std::memset(table + 4 * std::size_t { i }, level, 3);
    }
    std::uint8_t* bits = table + 4 * std::size_t { colours };
    const int result = bitCount == 1 ? planarToDib1(image, bits)
        : bitCount == 8              ? planarToDib8(image, bits)
                                     : planarToDib24(image, bits);
    // The block has not been handed over yet, so it must be freed here.
    if (result != kKipBitmapOk) {
        std::free(block);
        return result;
    }
    *dib = block;
    return kKipBitmapOk;
}
