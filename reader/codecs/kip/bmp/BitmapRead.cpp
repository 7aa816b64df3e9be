// Loading BMP files into packed DIBs. The 14-byte file header and the 40-byte information header
// are little-endian; every size taken from them is checked against the image caps before anything
// is allocated, and every read is bounded by the stream, so a short or lying file cannot make the
// loader read or write past its block.
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/DibRle.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint16_t kBitmapMagic = 0x4D42; // "BM" read as a little-endian u16
constexpr std::size_t kFileHeaderBytes = 14;

struct FreeDeleter {
    void operator()(std::uint8_t* block) const noexcept { std::free(block); }
};
using DibBlock = std::unique_ptr<std::uint8_t, FreeDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

bool readBytes(std::FILE* stream, std::uint8_t* into, std::size_t count) noexcept
{
    return std::fread(into, 1, count, stream) == count;
}

// Reads and drops `count` bytes; false when the stream ends first.
bool skipBytes(std::FILE* stream, std::uint64_t count) noexcept
{
    for (; count > 0; --count) {
        if (std::getc(stream) == EOF)
            return false;
    }
    return true;
}

bool isSupportedCompression(std::uint32_t compression, unsigned bitCount) noexcept
{
    return compression == kDibUncompressed || compression == kDibBitFields
        || (compression == kDibRle8 && bitCount == 8) || (compression == kDibRle4 && bitCount == 4);
}

bool isSupportedBitCount(unsigned bitCount) noexcept
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24
        || bitCount == 32;
}

} // namespace

std::uint8_t* kp_LoadBitmap(std::FILE* stream) noexcept
{
    std::uint8_t fileHeader[kFileHeaderBytes];
    if (!readBytes(stream, fileHeader, 2) || readLe16(fileHeader) != kBitmapMagic)
        return nullptr;
    // @2: u32 file size, @6 and @8: u16 reserved (all ignored on read); @10: u32 offset of the pixels.
    std::uint8_t info[kDibHeaderBytes];
    if (!readBytes(stream, fileHeader + 2, kFileHeaderBytes - 2)
        || !readBytes(stream, info, kDibHeaderBytes)) {
        std::fputs("file read error.\n", stderr);
        return nullptr;
    }
    const std::uint32_t pixelOffset = readLe32(fileHeader + 10);
    const unsigned bitCount = readLe16(info + kDibBitCount);
    const std::uint32_t compression = readLe32(info + kDibCompression);
    if (!isSupportedCompression(compression, bitCount)) {
        std::fputs("not supported BMP type \n", stderr);
        return nullptr;
    }
    if (!isSupportedBitCount(bitCount)) {
        std::fprintf(stderr, "%dbpp is not supported.\n", static_cast<int>(bitCount));
        return nullptr;
    }
    // Later header forms put more fields after these 40 bytes; read as this form they would put
    // the colour table and the pixels in the wrong place.
    const std::uint32_t infoSize = readLe32(info + kDibSize);
    if (infoSize != kDibHeaderBytes) {
        std::fprintf(stderr, "BMP information header of %u bytes is not supported.\n",
            static_cast<unsigned>(infoSize));
        return nullptr;
    }
    const auto width = static_cast<std::int32_t>(readLe32(info + kDibWidth));
    const auto height = static_cast<std::int32_t>(readLe32(info + kDibHeight));
    const std::uint64_t stride = dibStride(width, bitCount);
    if (width < 1 || height < 1 || width > kKipMaxSide || height > kKipMaxSide
        || stride * static_cast<std::uint64_t>(height) > kKipMaxBufferBytes) {
        std::fprintf(stderr, "BMP size %d x %d is not supported.\n", static_cast<int>(width),
            static_cast<int>(height));
        return nullptr;
    }
    const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(height);

    // Palettes are kept whole (2^bits entries) whatever the file holds; masks are three entries.
    std::uint32_t keptEntries = 0;
    std::uint64_t fileEntries = 0;
    if (bitCount <= 8) {
        keptEntries = 1u << bitCount;
        const std::uint32_t used = readLe32(info + kDibColoursUsed);
        fileEntries = used != 0 ? used : keptEntries;
    } else if ((bitCount == 16 || bitCount == 32) && compression == kDibBitFields) {
        keptEntries = 3;
        // Some writers mark bit fields but put the pixels straight after the header, leaving no
        // room for the masks: those pixels use the standard masks of their bit count.
        fileEntries = pixelOffset >= kFileHeaderBytes + kDibHeaderBytes
                && pixelOffset < kFileHeaderBytes + kDibHeaderBytes + 4 * 3
            ? 0
            : 3;
    }
    const std::size_t tableBytes = 4 * std::size_t { keptEntries };
    DibBlock dib(static_cast<std::uint8_t*>(
        std::calloc(kDibHeaderBytes + tableBytes + static_cast<std::size_t>(imageBytes), 1)));
    if (!dib) {
        std::fputs("Error: realloc error in kp_LoadBitmap()\n", stderr);
        return nullptr;
    }
    std::uint8_t* block = dib.get();
    std::memcpy(block, info, kDibHeaderBytes);
    writeLe32(block + kDibColoursUsed, 0);
    std::uint8_t* table = block + kDibHeaderBytes;
    const std::uint64_t entriesRead = fileEntries < keptEntries ? fileEntries : keptEntries;
    // A table claiming more entries than the bit count can index: the extra ones are read and
    // dropped, never stored past the kept table.
    if (!readBytes(stream, table, 4 * static_cast<std::size_t>(entriesRead))
        || !skipBytes(stream, 4 * (fileEntries - entriesRead))) {
        std::fputs("file read error.\n", stderr);
        return nullptr;
    }
    if (bitCount <= 8) {
        for (std::uint64_t i = entriesRead; i < keptEntries; ++i)
            std::memset(table + 4 * i, 255, 3);
    } else if (entriesRead < keptEntries) {
        writeLe32(block + kDibCompression, kDibUncompressed);
        std::uint32_t masks[3];
        dibColourMasks(block, masks);
        writeLe32(block + kDibCompression, kDibBitFields);
        for (int i = 0; i < 3; ++i)
            writeLe32(table + 4 * i, masks[i]);
    }
    // Pixels that a writer placed further on (after a gap or a table of a deeper picture).
    const std::uint64_t position = kFileHeaderBytes + kDibHeaderBytes + 4 * fileEntries;
    bool isShort = pixelOffset > position && !skipBytes(stream, pixelOffset - position);

    std::uint8_t* bits = table + tableBytes;
    if (!isShort && (compression == kDibRle8 || compression == kDibRle4)) {
        const int result = compression == kDibRle8 ? decodeRle8(stream, bits, width, height)
                                                   : decodeRle4(stream, bits, width, height);
        isShort = result != 0;
    } else if (!isShort) {
        isShort = std::fread(bits, 1, static_cast<std::size_t>(imageBytes), stream) != imageBytes;
    }
    if (compression == kDibRle8 || compression == kDibRle4) {
        writeLe32(block + kDibCompression, kDibUncompressed);
        writeLe32(block + kDibImageSize, 0);
    }
    if (isShort)
        std::fputs("Warning: image file is short.\n", stderr);
    return dib.release();
}

std::uint8_t* kp_LoadBitmapFile(const char* path) noexcept
{
    if (std::strcmp(path, "-") == 0)
        return kp_LoadBitmap(stdin);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        std::fprintf(stderr, "Error: %s: %s\n", path, std::strerror(errno));
        std::fputs("Error: fopen() error in kp_LoadBitmapFile()\n", stderr);
        return nullptr;
    }
    return kp_LoadBitmap(file.get());
}
