/*
 * Splits a grey image into bilevel pages, has each page coded as a JBIG2 file and frames the files
 * behind a table of their lengths. The plain form makes one page per bit, the packed form one tall
 * page with the bits' rows interleaved. Both check the pixels first, so no value loses a bit
 * unnoticed, and both finish in assemblePlaneStream.
 */
#include "writers/ccf/PlaneStream.h"

#include "writers/ccf/ByteWriter.h"

#include <stdexcept>
#include <string>

namespace ccfgen {

Bitmap bitPlane(const GreyImage& image, int bit)
{
    Bitmap plane(image.width, image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        plane.pixels[i] = (image.pixels[i] >> bit) & 1;
    return plane;
}

std::vector<uint8_t> assemblePlaneStream(const std::vector<std::vector<uint8_t>>& files)
{
    // The count is stored in a single byte.
    if (files.size() > 255)
        throw std::invalid_argument("a plane stream holds 255 files at most");
    std::vector<uint8_t> out;
    putU8(out, 1);
    putU8(out, static_cast<uint32_t>(files.size()));
    for (const std::vector<uint8_t>& file : files)
        putU32(out, static_cast<uint32_t>(file.size()));
    for (const std::vector<uint8_t>& file : files)
        putBytes(out, file);
    return out;
}

std::vector<uint8_t> writePlaneStream(const GreyImage& image, int bits, const Jbig2FileOptions& options)
{
    if (bits < 1 || bits > 8)
        throw std::invalid_argument("bits must be 1 to 8");
    for (uint8_t pixel : image.pixels) {
        // What is left after the shift is a bit that no plane would hold: with bits 3, pixel 7
        // gives 0 and passes, pixel 8 gives 1 and throws.
        if (pixel >> bits)
            throw std::invalid_argument(
                "pixel value " + std::to_string(pixel) + " does not fit " + std::to_string(bits) + " bits");
    }
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < bits; ++i)
        files.push_back(writeJbig2File(bitPlane(image, bits - 1 - i), options));
    return assemblePlaneStream(files);
}

std::vector<int> descendingBitPositions(int bits)
{
    std::vector<int> positions;
    for (int k = 0; k < bits; ++k)
        positions.push_back(bits - 1 - k);
    return positions;
}

std::vector<uint8_t> writePackedPlaneStream(
    const GreyImage& image, const std::vector<int>& bitPositions, const Jbig2FileOptions& options)
{
    const int count = static_cast<int>(bitPositions.size());
    if (count < 1 || count > 8)
        throw std::invalid_argument("packed planes hold 1 to 8 bits");
    unsigned carried = 0;
    for (int position : bitPositions) {
        if (position < 0 || position > 7)
            throw std::invalid_argument("bit positions are 0 to 7");
        // Builds the mask of bits the page will hold: positions 3 and 0 give 0x09, so a pixel of
        // 0x02 is refused below.
        carried |= 1u << position;
    }
    for (uint8_t pixel : image.pixels) {
        if (pixel & ~carried)
            throw std::invalid_argument(
                "pixel value " + std::to_string(pixel) + " has a bit the planes do not carry");
    }
    Bitmap page(image.width, image.height * count);
    // Each pixel row becomes `count` adjacent page rows: with 4 positions, pixel row 2 fills page
    // rows 8 to 11.
    for (int y = 0; y < image.height; ++y)
        for (int k = 0; k < count; ++k)
            for (int x = 0; x < image.width; ++x)
                page.set(x, y * count + k, (image.at(x, y) >> bitPositions[k]) & 1);
    return assemblePlaneStream({ writeJbig2File(page, options) });
}

} // namespace ccfgen
