// Loading BMP files into packed DIBs. The 14-byte file header and the 40-byte information header
// are little-endian and read field by field from the file's bytes; every size taken from them is
// checked against the image caps and against what the file's bytes can hold before anything is
// allocated, so a short or lying file can neither make the loader read or write past its block
// nor make it build a picture many times larger than the file.
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/DibRle.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kBitmapMagic = 0x4D42; // "BM" read as a little-endian u16
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kHeadersBytes = kFileHeaderBytes + kDibHeaderBytes;
// A stream is read no further than this: the largest pixel array and room for its table and codes.
constexpr std::uint64_t kLongestStreamBytes = 2 * kKipMaxBufferBytes;
constexpr std::size_t kStreamStepBytes = 1 << 16;

struct FreeDeleter {
    void operator()(std::uint8_t* block) const noexcept { std::free(block); }
};
using DibBlock = std::unique_ptr<std::uint8_t, FreeDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// What the headers say, checked: a picture within the caps in a form this loader reads.
struct BitmapLayout {
    const std::uint8_t* info = nullptr; // the 40-byte information header in the file's bytes
    std::uint32_t pixelOffset = 0; // the file header's offset of the pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = 0;
    std::uint64_t stride = 0;
    std::uint64_t imageBytes = 0; // height × stride: the plain rows
    std::uint32_t keptEntries = 0; // table entries in the DIB (2^bits, or the three masks)
    std::uint64_t fileEntries = 0; // table entries in the file
    std::uint64_t pixelStart = 0; // where the pixels (or their codes) begin in the file

    bool isRunLength() const noexcept { return compression == kDibRle8 || compression == kDibRle4; }
};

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

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// Reads and checks the headers at the start of `data` (which holds "BM"). An empty message: the
// layout is filled; otherwise the refusal, as the loader writes it.
std::string readLayout(const std::uint8_t* data, std::size_t size, BitmapLayout& layout)
{
    if (size < kHeadersBytes)
        return formatted("the file ends inside its headers (%zu of %zu bytes).\n", size, kHeadersBytes);
    // @2: u32 file size, @6 and @8: u16 reserved (all ignored on read); @10: u32 offset of the pixels.
    const std::uint8_t* info = data + kFileHeaderBytes;
    layout.info = info;
    layout.pixelOffset = readLe32(data + 10);
    layout.bitCount = readLe16(info + kDibBitCount);
    layout.compression = readLe32(info + kDibCompression);
    if (!isSupportedCompression(layout.compression, layout.bitCount))
        return "not supported BMP type \n";
    if (!isSupportedBitCount(layout.bitCount))
        return formatted("%dbpp is not supported.\n", static_cast<int>(layout.bitCount));
    // Later header forms put more fields after these 40 bytes; read as this form they would put
    // the colour table and the pixels in the wrong place.
    const std::uint32_t infoSize = readLe32(info + kDibSize);
    if (infoSize != kDibHeaderBytes)
        return formatted(
            "BMP information header of %u bytes is not supported.\n", static_cast<unsigned>(infoSize));
    layout.width = static_cast<std::int32_t>(readLe32(info + kDibWidth));
    layout.height = static_cast<std::int32_t>(readLe32(info + kDibHeight));
    layout.stride = dibStride(layout.width, layout.bitCount);
    if (layout.width < 1 || layout.height < 1 || layout.width > kKipMaxSide || layout.height > kKipMaxSide
        || layout.stride * static_cast<std::uint64_t>(layout.height) > kKipMaxBufferBytes)
        return formatted("BMP size %d x %d is not supported.\n", static_cast<int>(layout.width),
            static_cast<int>(layout.height));
    layout.imageBytes = layout.stride * static_cast<std::uint64_t>(layout.height);

    // Palettes are kept whole (2^bits entries) whatever the file holds; masks are three entries.
    if (layout.bitCount <= 8) {
        layout.keptEntries = 1u << layout.bitCount;
        const std::uint32_t used = readLe32(info + kDibColoursUsed);
        layout.fileEntries = used != 0 ? used : layout.keptEntries;
    } else if ((layout.bitCount == 16 || layout.bitCount == 32) && layout.compression == kDibBitFields) {
        layout.keptEntries = 3;
        layout.fileEntries = 3;
        // Some writers mark bit fields but put the pixels straight after the header, leaving no
        // room for the masks. Nothing tells which masks such pixels were made with (5-5-5 and
        // 5-6-5 files look alike), and the words there are pixels, not masks: refused rather than
        // shown in wrong colours.
        if (layout.pixelOffset >= kHeadersBytes && layout.pixelOffset < kHeadersBytes + 4 * 3)
            return formatted("a bit-field BMP without its three mask words (its pixels start at byte "
                             "%u, where the masks belong) is not supported: its colours are unknown.\n",
                static_cast<unsigned>(layout.pixelOffset));
    }
    // Pixels that a writer placed further on (after a gap or a table of a deeper picture).
    const std::uint64_t afterTable = kHeadersBytes + 4 * layout.fileEntries;
    layout.pixelStart = layout.pixelOffset > afterTable ? layout.pixelOffset : afterTable;
    return std::string();
}

// The bytes the last row's pixels end at: a file may stop there, without the row's padding.
std::uint64_t pixelBytesNeeded(const BitmapLayout& layout)
{
    const auto width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t lastRow = layout.bitCount == 1 ? (width + 7) / 8
        : layout.bitCount == 4                         ? (width + 1) / 2
                                                       : layout.bitCount / 8 * width;
    return layout.stride * static_cast<std::uint64_t>(layout.height - 1) + lastRow;
}

// Whether the `held` bytes after the pixel start can give the picture its headers claim: plain
// rows must all be there; codes can set at most a run of 255 pixels per pair of bytes. Otherwise
// the refusal, naming both sizes.
std::string claimRefusal(const BitmapLayout& layout, std::uint64_t held)
{
    const auto pixels = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height);
    if (layout.isRunLength()) {
        if (pixels <= rleMostPixels(held))
            return std::string();
        return formatted("Error: a run-length BMP of %d x %d pixels cannot be coded in the %llu bytes "
                         "the file holds (they set at most %llu pixels).\n",
            static_cast<int>(layout.width), static_cast<int>(layout.height),
            static_cast<unsigned long long>(held), static_cast<unsigned long long>(rleMostPixels(held)));
    }
    const std::uint64_t needed = pixelBytesNeeded(layout);
    if (held >= needed)
        return std::string();
    return formatted("Error: a BMP of %d x %d pixels at %u bits needs %llu bytes of pixels, but the "
                     "file holds %llu.\n",
        static_cast<int>(layout.width), static_cast<int>(layout.height), layout.bitCount,
        static_cast<unsigned long long>(needed), static_cast<unsigned long long>(held));
}

// The checked layout of the BMP file in `data`, and the bytes after its pixel start (`held`);
// false, with the refusal written (into `*refusalOut` without its line end when given, else on
// standard error), for a file refused. Nothing is allocated here.
bool checkBitmap(const std::uint8_t* data, std::size_t size, BitmapLayout& layout, std::uint64_t& held,
    std::string* refusalOut)
{
    if (size < 2 || readLe16(data) != kBitmapMagic)
        return false;
    std::string refusal = readLayout(data, size, layout);
    const std::uint64_t tableEnd = kHeadersBytes + 4 * layout.fileEntries;
    if (refusal.empty() && tableEnd > size)
        refusal = "the file ends inside its colour table.\n";
    held = layout.pixelStart < size ? size - layout.pixelStart : 0;
    if (refusal.empty())
        refusal = claimRefusal(layout, held);
    if (refusal.empty())
        return true;
    if (refusalOut != nullptr)
        *refusalOut = refusal.substr(0, refusal.find_last_not_of('\n') + 1);
    else
        std::fputs(refusal.c_str(), stderr);
    return false;
}

// A DIB block of the information header and the whole table, from the file's bytes, with room
// for `rowBytes` of rows after them (left zero); null when memory runs out.
DibBlock startDib(const std::uint8_t* data, const BitmapLayout& layout, std::uint64_t rowBytes)
{
    const std::size_t tableBytes = 4 * std::size_t { layout.keptEntries };
    DibBlock dib(static_cast<std::uint8_t*>(
        std::calloc(kDibHeaderBytes + tableBytes + static_cast<std::size_t>(rowBytes), 1)));
    if (!dib) {
        std::fputs("Error: realloc error in kp_LoadBitmap()\n", stderr);
        return dib;
    }
    std::uint8_t* block = dib.get();
    std::memcpy(block, layout.info, kDibHeaderBytes);
    writeLe32(block + kDibColoursUsed, 0);
    std::uint8_t* table = block + kDibHeaderBytes;
    // A table claiming more entries than the bit count can index: the extra ones are passed over,
    // never stored past the kept table.
    const std::uint64_t entriesRead
        = layout.fileEntries < layout.keptEntries ? layout.fileEntries : layout.keptEntries;
    std::memcpy(table, data + kHeadersBytes, 4 * static_cast<std::size_t>(entriesRead));
    for (std::uint64_t i = entriesRead; i < layout.keptEntries; ++i)
        std::memset(table + 4 * i, 255, 3);
    return dib;
}

std::uint8_t* loadBitmap(const std::uint8_t* data, std::size_t size, bool* isShort)
{
    BitmapLayout layout;
    std::uint64_t held = 0;
    if (!checkBitmap(data, size, layout, held, nullptr))
        return nullptr;
    DibBlock dib = startDib(data, layout, layout.imageBytes);
    if (!dib)
        return nullptr;
    std::uint8_t* block = dib.get();
    std::uint8_t* bits = block + kDibHeaderBytes + 4 * std::size_t { layout.keptEntries };
    const std::uint8_t* pixels = data + layout.pixelStart; // held > 0: no picture has no pixels
    bool isCut = false;
    if (layout.isRunLength()) {
        const auto coded = static_cast<std::size_t>(held);
        const int result = layout.compression == kDibRle8
            ? decodeRle8(pixels, coded, bits, layout.width, layout.height)
            : decodeRle4(pixels, coded, bits, layout.width, layout.height);
        isCut = result != 0;
        writeLe32(block + kDibCompression, kDibUncompressed);
        writeLe32(block + kDibImageSize, 0);
    } else {
        // All the pixels are there (checked above); only the last row's padding may be missing.
        std::memcpy(
            bits, pixels, static_cast<std::size_t>(held < layout.imageBytes ? held : layout.imageBytes));
    }
    if (isCut)
        std::fputs("Warning: image file is short.\n", stderr);
    if (isShort != nullptr)
        *isShort = isCut;
    return dib.release();
}

PlanarImage* loadPlanar(const std::uint8_t* data, std::size_t size, bool* isShort, std::string* refusal)
{
    BitmapLayout layout;
    std::uint64_t held = 0;
    if (!checkBitmap(data, size, layout, held, refusal))
        return nullptr;
    if (layout.isRunLength() || held < layout.imageBytes) {
        DibBlock dib(loadBitmap(data, size, isShort));
        return dib ? kp_PackedDibToPlanar(dib.get()) : nullptr;
    }
    // Plain rows, all there with their padding: converted where they lie in the file's bytes.
    DibBlock head = startDib(data, layout, 0);
    return head ? kp_DibToPlanar(head.get(), data + layout.pixelStart) : nullptr;
}

// Reads from `stream` until `bytes` holds `until` bytes or the stream ends; false on a read error.
bool readUntil(std::FILE* stream, std::vector<std::uint8_t>& bytes, std::uint64_t until)
{
    while (bytes.size() < until) {
        const std::size_t at = bytes.size();
        const std::uint64_t wanted = until - at < kStreamStepBytes ? until - at : kStreamStepBytes;
        bytes.resize(at + static_cast<std::size_t>(wanted));
        const std::size_t got = std::fread(bytes.data() + at, 1, static_cast<std::size_t>(wanted), stream);
        bytes.resize(at + got);
        if (got < wanted)
            return std::ferror(stream) == 0;
    }
    return true;
}

// How much of a stream whose headers are `head` the loader needs: up to the end of the plain
// rows, or for codes as far as the stream goes (within the longest stream read). Headers that
// will be refused need nothing more.
std::uint64_t streamBytesNeeded(const std::vector<std::uint8_t>& head)
{
    BitmapLayout layout;
    if (!readLayout(head.data(), head.size(), layout).empty())
        return head.size();
    const std::uint64_t end
        = layout.isRunLength() ? kLongestStreamBytes : layout.pixelStart + layout.imageBytes;
    return end < kLongestStreamBytes ? end : kLongestStreamBytes;
}

} // namespace

std::uint8_t* kp_LoadBitmapBytes(const std::uint8_t* data, std::size_t size, bool* isShort) noexcept
{
    if (isShort != nullptr)
        *isShort = false;
    if (data == nullptr)
        return nullptr;
    try {
        return loadBitmap(data, size, isShort);
    } catch (const std::bad_alloc&) {
        std::fputs("Error: realloc error in kp_LoadBitmap()\n", stderr);
        return nullptr;
    }
}

PlanarImage* kp_LoadBitmapPlanar(
    const std::uint8_t* data, std::size_t size, bool* isShort, std::string* refusal) noexcept
{
    if (isShort != nullptr)
        *isShort = false;
    if (data == nullptr)
        return nullptr;
    try {
        return loadPlanar(data, size, isShort, refusal);
    } catch (const std::bad_alloc&) {
        std::fputs("Error: realloc error in kp_LoadBitmap()\n", stderr);
        return nullptr;
    }
}

std::uint8_t* kp_LoadBitmap(std::FILE* stream) noexcept
{
    try {
        std::vector<std::uint8_t> bytes;
        if (!readUntil(stream, bytes, 2) || bytes.size() < 2 || readLe16(bytes.data()) != kBitmapMagic)
            return nullptr;
        if (!readUntil(stream, bytes, kHeadersBytes) || !readUntil(stream, bytes, streamBytesNeeded(bytes))) {
            std::fputs("file read error.\n", stderr);
            return nullptr;
        }
        return kp_LoadBitmapBytes(bytes.data(), bytes.size(), nullptr);
    } catch (const std::bad_alloc&) {
        std::fputs("Error: realloc error in kp_LoadBitmap()\n", stderr);
        return nullptr;
    }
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
