/*
 * Turns a ScreenImage into an RGB PNG and puts it at a path in one step. The whole PNG is first
 * built in memory: the pixels become filter-prefixed rows, zlib packs them, and each part is
 * wrapped as a chunk. Only then is a temporary file made beside the target, written, closed and
 * renamed over it, so a failure up to the rename leaves an existing file at the path as it was.
 * Each failing step sets the error text and returns false.
 */
#include "PngFile.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// A chunk: length (big-endian, of the data only), type, data, and the CRC-32 of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data)
{
    putBe32(out, std::uint32_t(data.size()));
    // An offset rather than a pointer, because the inserts below may reallocate the buffer.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
    putBe32(out, std::uint32_t(crc));
}

bool encode(const ScreenImage& image, std::vector<std::uint8_t>& png, std::string& error)
{
    // Each row: filter type 0 (none), then red, green, blue of each pixel.
    std::vector<std::uint8_t> rows;
    // A 2 x 3 image takes 3 * (1 + 2 * 3) = 21 bytes; widening before multiplying keeps the
    // product out of int.
    rows.reserve(std::size_t(image.height) * (1 + std::size_t(image.width) * 3));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            // Bits 24 to 31 are dropped: 0x00FF8040 gives the bytes FF, 80, 40.
            const std::uint32_t pixel = image.at(x, y);
            rows.push_back(std::uint8_t(pixel >> 16));
            rows.push_back(std::uint8_t(pixel >> 8));
            rows.push_back(std::uint8_t(pixel));
        }
    }
    // Goes into compress2 as the buffer's capacity and comes back as the packed length, hence the
    // resize afterwards.
    uLongf packedBytes = compressBound(uLong(rows.size()));
    std::vector<std::uint8_t> packed(packedBytes);
    if (compress2(packed.data(), &packedBytes, rows.data(), uLong(rows.size()), Z_BEST_SPEED) != Z_OK) {
        error = "zlib could not compress the pixels";
        return false;
    }
    packed.resize(packedBytes);

    static const std::uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.assign(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    putBe32(header, std::uint32_t(image.width));
    putBe32(header, std::uint32_t(image.height));
    header.push_back(8); // bits a sample
    header.push_back(2); // colour type: RGB
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(0); // no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool writePngFile(const ScreenImage& image, const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> png;
    if (!encode(image, png, error))
        return false;
    std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the X's in place, so from here on the string holds the real file name.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = "cannot make a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file with mode 0600, and the rename would carry that over.
    fchmod(descriptor, 0644); // a screenshot for anyone to look at, as any file the tests write
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(descriptor, "wb"));
    if (!file) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    // Released first so that the deleter does not close the file again. Closing flushes buffered
    // bytes, so its failure counts as a failed write.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
