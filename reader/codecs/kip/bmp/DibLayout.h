// The layout of a packed DIB: the 40-byte information header (fields little-endian at the offsets
// below), then the colour table (4 bytes per entry: blue, green, red, reserved, or three 32-bit
// bit masks), then the pixel rows bottom-up, each padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

enum : std::size_t {
    kDibHeaderBytes = 40,
    kDibSize = 0, // u32: 40
    kDibWidth = 4, // i32: pixels
    kDibHeight = 8, // i32: rows, bottom row first
    kDibPlanes = 12, // u16: 1
    kDibBitCount = 14, // u16: 1, 4, 8, 16, 24 or 32
    kDibCompression = 16, // u32: 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    kDibImageSize = 20, // u32: bytes of pixel data
    kDibXPelsPerMeter = 24, // i32
    kDibYPelsPerMeter = 28, // i32
    kDibColoursUsed = 32, // u32: 0 = all
    kDibColoursImportant = 36, // u32
};

enum : std::uint32_t {
    kDibUncompressed = 0,
    kDibRle8 = 1,
    kDibRle4 = 2,
    kDibBitFields = 3,
};

std::uint32_t readLe32(const std::uint8_t* at) noexcept;
std::uint16_t readLe16(const std::uint8_t* at) noexcept;
void writeLe32(std::uint8_t* at, std::uint32_t value) noexcept;
void writeLe16(std::uint8_t* at, std::uint16_t value) noexcept;

// Bytes per stored row: 1 bit ((width + 31) div 32) × 4, 4 bits ((width + 7) div 8) × 4, others
// (bits div 8 × width + 3) rounded down to a multiple of 4. In 64 bits: widths come from files.
std::uint64_t dibStride(std::int64_t width, unsigned bitCount) noexcept;

// Colour-table entries of a DIB: colours used, or 2^bits when 0, up to 8 bits per pixel; the
// three mask words for 16 and 32 bits with bit fields; otherwise none.
std::uint32_t dibColourCount(const std::uint8_t* dib) noexcept;
// Offset of the pixel rows from the start of the packed DIB: 40 + 4 × colour count.
std::uint64_t dibBitsOffset(const std::uint8_t* dib) noexcept;
// Bytes of pixel data: the image-size field for RLE, height × stride otherwise.
std::uint64_t dibImageBytes(const std::uint8_t* dib) noexcept;

// Red, green and blue masks: 0x7C00, 0x03E0, 0x001F at 16 bits and 0xFF0000, 0x00FF00, 0x0000FF
// at 32, or the three mask words with bit fields; 0xFFFFFFFF for other bit counts.
void dibColourMasks(const std::uint8_t* dib, std::uint32_t masks[3]) noexcept;

// 0 when some table entry is not grey; else 2 when the table has exactly two entries and the first
// byte of each is 0 or 255; else 1.
int paletteClass(const std::uint8_t* dib) noexcept;
