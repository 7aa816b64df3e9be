// Saving packed DIBs and planar images as BMP files: the 14-byte file header ("BM", file size,
// two reserved words, offset of the pixels; little-endian), the DIB's information header and
// colour table, then its pixel bytes. Every write is checked.
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "reader/codecs/kip/bmp/DibLayout.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

struct FreeDeleter {
    void operator()(std::uint8_t* block) const noexcept { std::free(block); }
};

// kKipBitmapOk, kKipBitmapOpenFailed when the headers cannot be written, kKipBitmapShortWrite when
// the pixels cannot.
int writeDib(std::FILE* stream, const std::uint8_t* dib) noexcept
{
    const std::uint64_t tableBytes = 4 * std::uint64_t { dibColourCount(dib) };
    const std::uint64_t imageBytes = dibImageBytes(dib);
    const std::uint64_t pixelOffset = kFileHeaderBytes + kDibHeaderBytes + tableBytes;
    std::uint8_t fileHeader[kFileHeaderBytes] = { 'B', 'M' };
    writeLe32(fileHeader + 2, static_cast<std::uint32_t>(pixelOffset + imageBytes));
    writeLe32(fileHeader + 10, static_cast<std::uint32_t>(pixelOffset));
    const auto headerBytes = static_cast<std::size_t>(kDibHeaderBytes + tableBytes);
    if (std::fwrite(fileHeader, 1, kFileHeaderBytes, stream) != kFileHeaderBytes
        || std::fwrite(dib, 1, headerBytes, stream) != headerBytes)
        return kKipBitmapOpenFailed;
    const auto pixelBytes = static_cast<std::size_t>(imageBytes);
    if (std::fwrite(dib + headerBytes, 1, pixelBytes, stream) != pixelBytes || std::fflush(stream) != 0)
        return kKipBitmapShortWrite;
    return kKipBitmapOk;
}

} // namespace

int kp_SaveBitmapFile(const char* path, const std::uint8_t* dib) noexcept
{
    const bool isStandardOutput = std::strcmp(path, "-") == 0;
    std::FILE* stream = isStandardOutput ? stdout : std::fopen(path, "wb");
    if (stream == nullptr) {
        std::fprintf(stderr, "Error: %s: %s\n", path, std::strerror(errno));
        std::fputs("Error: fopen() error in kp_SaveBitmapFile()\n", stderr);
        return kKipBitmapOpenFailed;
    }
    int result = writeDib(stream, dib);
    if (!isStandardOutput && std::fclose(stream) != 0 && result == kKipBitmapOk)
        result = kKipBitmapShortWrite;
    if (result == kKipBitmapShortWrite)
        std::fputs("cannot write file.\n", stderr);
    return result == kKipBitmapOk ? 0 : 1;
}

int kp_WriteBitmap(std::FILE* stream, const PlanarImage* image) noexcept
{
    std::uint8_t* dib = nullptr;
    const int result = kp_PlanarToDib(image, &dib);
    if (result != kKipBitmapOk)
        return result;
    std::unique_ptr<std::uint8_t, FreeDeleter> owned(dib);
    return writeDib(stream, dib) == kKipBitmapOk ? kKipBitmapOk : kKipBitmapShortWrite;
}
