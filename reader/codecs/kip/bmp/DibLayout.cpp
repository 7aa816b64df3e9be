// Field access and size rules of packed DIBs. Sizes are 64-bit: a DIB's width and height come
// from files, and the loader checks them against the image caps before these sizes are used.
#include "reader/codecs/kip/bmp/DibLayout.h"

// Reads and writes the little-endian fields of a packed DIB and derives its sizes, masks and
// palette kind from them. dibColourCount underlies both the offset of the pixels and the table
// walk in paletteClass, while dibStride underlies the image size. No state is kept and no bounds
// are checked, so the caller must supply a block that holds the whole header and any table or mask
// words that are read.
std::uint32_t readLe32(const std::uint8_t* at) noexcept
{
    return std::uint32_t { at[0] } | std::uint32_t { at[1] } << 8 | std::uint32_t { at[2] } << 16
        | std::uint32_t { at[3] } << 24;
}

std::uint16_t readLe16(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void writeLe32(std::uint8_t* at, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void writeLe16(std::uint8_t* at, std::uint16_t value) noexcept
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint64_t dibStride(std::int64_t width, unsigned bitCount) noexcept
{
    const auto w = static_cast<std::uint64_t>(width);
    if (bitCount == 1)
        return (w + 31) / 32 * 4;
    if (bitCount == 4)
        return (w + 7) / 8 * 4;
    // At 24 bits, width 5 needs 15 bytes and gets (15 + 3) / 4 * 4 = 16.
    return (bitCount / 8 * w + 3) / 4 * 4;
}

std::uint32_t dibColourCount(const std::uint8_t* dib) noexcept
{
    const unsigned bitCount = readLe16(dib + kDibBitCount);
    if (bitCount <= 8) {
        const std::uint32_t used = readLe32(dib + kDibColoursUsed);
        return used != 0 ? used : 1u << bitCount;
    }
    // The masks sit where a table would, so counting them as three entries puts the pixels at
    // offset 52.
    if ((bitCount == 16 || bitCount == 32) && readLe32(dib + kDibCompression) == kDibBitFields)
        return 3;
    return 0;
}

std::uint64_t dibBitsOffset(const std::uint8_t* dib) noexcept
{
    return kDibHeaderBytes + 4 * std::uint64_t { dibColourCount(dib) };
}

std::uint64_t dibImageBytes(const std::uint8_t* dib) noexcept
{
    const std::uint32_t compression = readLe32(dib + kDibCompression);
    // RLE rows vary in length, so width and height cannot give the size.
    if (compression == kDibRle8 || compression == kDibRle4)
        return readLe32(dib + kDibImageSize);
    const auto width = static_cast<std::int32_t>(readLe32(dib + kDibWidth));
    const auto height = static_cast<std::int32_t>(readLe32(dib + kDibHeight));
    // Tested as signed values, before dibStride and the product would turn a negative size into a
    // huge unsigned one.
    if (width < 1 || height < 1)
        return 0;
    return static_cast<std::uint64_t>(height) * dibStride(width, readLe16(dib + kDibBitCount));
}

void dibColourMasks(const std::uint8_t* dib, std::uint32_t masks[3]) noexcept
{
    const unsigned bitCount = readLe16(dib + kDibBitCount);
    const bool hasFields = readLe32(dib + kDibCompression) == kDibBitFields;
    for (int i = 0; i < 3; ++i) {
        if ((bitCount == 16 || bitCount == 32) && hasFields)
            masks[i] = readLe32(dib + kDibHeaderBytes + 4 * i);
        else if (bitCount == 16)
            masks[i] = 0x1Fu << (10 - 5 * i);
        else if (bitCount == 32)
            masks[i] = 0xFFu << (16 - 8 * i);
        else
            masks[i] = 0xFFFFFFFFu;
    }
}

// The result can be 2 at 4 or 8 bits as well, if the table has two entries, so callers wanting a
// bilevel image must also check the bit count.
int paletteClass(const std::uint8_t* dib) noexcept
{
    const std::uint32_t count = dibColourCount(dib);
    const std::uint8_t* table = dib + kDibHeaderBytes;
    bool isBlackWhite = count == 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = table + 4 * std::size_t { i };
        if (entry[0] != entry[1] || entry[1] != entry[2])
            return 0;
        // Grey was established just above, so one byte stands for all three.
        isBlackWhite = isBlackWhite && (entry[0] == 0 || entry[0] == 255);
    }
    return isBlackWhite ? 2 : 1;
}
