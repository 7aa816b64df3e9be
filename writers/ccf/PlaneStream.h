// Writes the plane streams that carry an 8-bit plane as bilevel JBIG2 pages.
// Layout (numbers big-endian): version (1 byte, 1), N the number of JBIG2 files (1 byte), N file
// lengths (4 bytes each), then the N files back to back.
#pragma once

#include "writers/ccf/Images.h"
#include "writers/ccf/Jbig2Writer.h"

#include <cstdint>
#include <vector>

namespace ccfgen {

// Bit `bit` of every pixel as a bilevel page (1 where the bit is set).
Bitmap bitPlane(const GreyImage& image, int bit);

// One page per bit: `bits` files (1 to 8), file i holding bit bits - 1 - i, so the first file is
// the most significant bit. Every pixel must be below 2^bits.
std::vector<uint8_t> writePlaneStream(const GreyImage& image, int bits, const Jbig2FileOptions& options = {});

// Packed: one file whose page is width × (B × height) pixels, B the number of bit positions;
// page row y × B + k holds bit bitPositions[k] of pixel row y. Positions are 0 to 7.
std::vector<uint8_t> writePackedPlaneStream(
    const GreyImage& image, const std::vector<int>& bitPositions, const Jbig2FileOptions& options = {});

// The positions B - 1, B - 2, ... 0: packed planes that give back values below 2^B.
std::vector<int> descendingBitPositions(int bits);

// The plane stream built from ready JBIG2 files.
std::vector<uint8_t> assemblePlaneStream(const std::vector<std::vector<uint8_t>>& files);

} // namespace ccfgen
