// PNM files row by row. Bilevel rows are kept least significant bit first with 1 for white; a
// bitmap row wants the first pixel in the most significant bit and 1 for black, so each byte is
// reversed and inverted.
#include "reader/codecs/kip/write/KipPnmWriter.h"

#include "reader/codecs/kip/write/KipWriteErrors.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// Writes a planar image as a short text header followed by binary rows. kp_writePnm chooses the
// format from depth and planes and hands the pixels to writeRows, which converts bilevel rows bit
// by bit, writes a single 8-bit plane as it lies and interleaves three planes. The writer checks
// nothing itself, so it counts on an image for which kp_pnmRefusal gives 0.
std::uint8_t reversedInverted(std::uint8_t byte)
{
    std::uint8_t out = 0;
    // Bit 0 is taken first and ends up highest: 0x01, a white first pixel and seven black ones,
    // becomes 0x80 and, inverted, 0x7F.
    for (int bit = 0; bit < 8; ++bit)
        out = static_cast<std::uint8_t>((out << 1) | ((byte >> bit) & 1));
    return static_cast<std::uint8_t>(~out);
}

bool writeRows(std::FILE* stream, const PlanarImage* image)
{
    const auto width = static_cast<std::size_t>(kp_width(image));
    const auto height = static_cast<std::size_t>(kp_height(image));
    const std::uint8_t* pixels = image->pixels;
    if (kp_depth(image) == 1) {
        // Rows start on whole bytes, so a width of 10 takes 2 bytes and the last 6 bits are
        // padding.
        const std::size_t stride = (width + 7) / 8;
        std::vector<std::uint8_t> row(stride);
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t i = 0; i < stride; ++i)
                row[i] = reversedInverted(pixels[y * stride + i]);
            if (std::fwrite(row.data(), 1, stride, stream) != stride)
                return false;
        }
        return true;
    }
    if (kp_planes(image) == 1)
        return std::fwrite(pixels, 1, width * height, stream) == width * height;
    // The planes lie one after another. In a 4 × 2 image planeBytes is 8, so plane 1 of the pixel
    // at x = 1, y = 1 is read from 8 + 4 + 1 = 13 and goes to row[4].
    const std::size_t planeBytes = width * height;
    std::vector<std::uint8_t> row(width * 3);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < 3; ++c)
                row[x * 3 + c] = pixels[c * planeBytes + y * width + x];
        }
        if (std::fwrite(row.data(), 1, row.size(), stream) != row.size())
            return false;
    }
    return true;
}

} // namespace

int kp_pnmRefusal(const PlanarImage* image) noexcept
{
    const std::int32_t depth = kp_depth(image);
    const std::int32_t planes = kp_planes(image);
    if (!(depth == 1 && planes == 1) && !(depth == 8 && (planes == 1 || planes == 3)))
        return kKipWriteBadPixelSize;
    if (kp_width(image) < 1 || kp_width(image) > kKipMaxSide)
        return kKipWriteBadWidth;
    if (kp_height(image) < 1 || kp_height(image) > kKipMaxSide)
        return kKipWriteBadHeight;
    return image->pixels == nullptr || kp_buffer_bytes(image->header) == 0 ? kKipWriteBadPixelSize : 0;
}

int kp_writePnm(std::FILE* stream, const PlanarImage* image) noexcept
{
    const char* magic = kp_depth(image) == 1 ? "P4" : kp_planes(image) == 1 ? "P5" : "P6";
    // The resolution words travel as comment lines, which PNM readers skip. The maximum value 255
    // follows the size for P5 and P6 only, as P4 has no such field.
    const int written = std::fprintf(stream,
        "%s\n# This file is created by Kip Library.\n# XPelsPerMeter: %d\n# YPelsPerMeter: %d\n%d %d\n%s",
        magic, image->header[kKipXResolution], image->header[kKipYResolution], kp_width(image),
        kp_height(image), kp_depth(image) == 1 ? "" : "255\n");
    if (written < 0)
        return kKipWriteFailed;
    // The header has gone to the stream by now, so a failure from here on leaves partial output
    // behind.
    try {
        return writeRows(stream, image) ? 0 : kKipWriteFailed;
    } catch (const std::bad_alloc&) {
        return kKipWriteNoMemory;
    }
}
