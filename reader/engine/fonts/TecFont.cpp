// The TEC font library: file checks, the 31-slot registry of loaded file images, and glyph
// extraction. Every number read from a file is checked against the file's size before use.
#include "reader/engine/fonts/TecFont.h"

#include "reader/engine/text/ShiftJis.h"

#include "platform/ByteOrder.h"
#include "platform/LocalFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Pixel sizes by size code / 16; 0 marks the invalid codes 0xE0 and 0xF0.
constexpr int kSizeByCode[16] = { 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 32, 36, 40, 48, 0, 0 };

constexpr std::uint16_t kRangeTableEnd = 0xFFFF;
constexpr int kRangeEntryBytes = 8;

struct LoadedFont {
    std::string baseName;
    std::unique_ptr<std::uint8_t[]> image;
    std::int64_t size = 0;
    bool used = false;
};

struct TecRegistry {
    LoadedFont fonts[kTecSlotCount];
    int count = 0;
    std::uint32_t generation = 0; // bumped on every registration and unloading
};

TecRegistry registry;

// The code as the ranges order it: lead * 256 + second for a two-byte character, else itself.
std::uint32_t rangeKey(std::uint16_t code)
{
    if (sjisIsDoubleByte(code))
        return static_cast<std::uint32_t>((code & 0xFF) << 8) | (code >> 8);
    return code;
}

// The code handed to the half-width test for a range key (the inverse of rangeKey for two-byte
// keys; a key below 256 is a one-byte code).
std::uint16_t codeOfKey(std::uint32_t key)
{
    if (key < 0x100)
        return static_cast<std::uint16_t>(key);
    return static_cast<std::uint16_t>(((key & 0xFF) << 8) | (key >> 8));
}

// Byte offset of the glyph of `key` inside the image and its length, or false when the key lies
// in no range or the glyph is not wholly inside the file.
bool locateGlyph(
    const LoadedFont& font, std::uint32_t key, std::uint16_t code, std::int64_t* offset, int* bytes)
{
    const std::uint8_t* image = font.image.get();
    const int glyphSize = image[17];
    const int glyphBytes = tecGlyphBytes(glyphSize, code);
    for (std::int64_t at = kTecHeaderSize; at + 2 <= font.size; at += kRangeEntryBytes) {
        const std::uint16_t first = platform::readLe16(image + at);
        if (first == kRangeTableEnd || at + kRangeEntryBytes > font.size)
            return false;
        const std::uint16_t last = platform::readLe16(image + at + 2);
        if (key < first || key > last)
            continue;
        const std::int64_t start = kTecHeaderSize
            + static_cast<std::int64_t>(platform::readLe32(image + at + 4))
            + static_cast<std::int64_t>(key - first) * glyphBytes;
        if (start + glyphBytes > font.size)
            return false;
        *offset = start;
        *bytes = glyphBytes;
        return true;
    }
    return false;
}

// A file image is a font when its header is valid, its range table ends inside the file, and the
// first and last glyph of every range lie inside the file.
bool imageStructureValid(const std::uint8_t* image, std::int64_t size)
{
    if (!tecHeaderValid(image, size))
        return false;
    const int glyphSize = image[17];
    for (std::int64_t at = kTecHeaderSize;; at += kRangeEntryBytes) {
        if (at + 2 > size)
            return false;
        const std::uint16_t first = platform::readLe16(image + at);
        if (first == kRangeTableEnd)
            return true;
        if (at + kRangeEntryBytes > size)
            return false;
        const std::uint16_t last = platform::readLe16(image + at + 2);
        if (last < first)
            return false;
        const std::int64_t base
            = kTecHeaderSize + static_cast<std::int64_t>(platform::readLe32(image + at + 4));
        for (std::uint32_t key : { static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last) }) {
            const int bytes = tecGlyphBytes(glyphSize, codeOfKey(key));
            if (base + static_cast<std::int64_t>(key - first) * bytes + bytes > size)
                return false;
        }
    }
}

// The part of the path after the last '/', ':' or '\', stepping over two-byte Shift_JIS characters
// so that a '\' that is a second byte is part of the name ('/' and ':' are never second bytes, so
// they split UTF-8 paths correctly too).
std::string baseNameOf(const char* path)
{
    std::size_t start = 0;
    const std::size_t length = std::strlen(path);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool lead = isSjisLeadByte(byte);
        const auto next = i + 1 < length ? static_cast<unsigned char>(path[i + 1]) : 0;
        if (lead && next >= 0x40 && next <= 0xFC && next != 0x7F) {
            ++i; // a two-byte character, whatever its second byte
            continue;
        }
        if (byte == '/' || byte == ':' || byte == '\\')
            start = i + 1;
    }
    return std::string(path + start, length - start);
}

bool hasTecExtension(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return tail == ".TEC";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

const char* tecStatusText(int status)
{
    switch (status) {
    case kTecOk:
        return "ok";
    case kTecScanFailed:
        return "folder scan refused";
    case kTecBadHeader:
        return "not a TEC font";
    case kTecBadSizeCode:
        return "invalid size code";
    case kTecCannotLoad:
        return "font file cannot be read";
    case kTecNoMemory:
        return "not enough memory for the font";
    case kTecBadSlot:
        return "no font in that slot";
    case kTecRefused:
        return "font already loaded or no free slot";
    case kTecNoGlyph:
        return "font or glyph not found";
    default:
        return status >= 0 ? "ok" : "unknown font error";
    }
}

int tecSizeForCode(std::uint8_t sizeCode)
{
    if ((sizeCode & 0x0F) != 0 || kSizeByCode[sizeCode >> 4] == 0)
        return kTecBadSizeCode;
    return kSizeByCode[sizeCode >> 4];
}

std::uint8_t tecCodeForSize(int pixels)
{
    for (int i = 0; i < 16; ++i)
        if (kSizeByCode[i] != 0 && kSizeByCode[i] == pixels)
            return static_cast<std::uint8_t>(i << 4);
    return 0;
}

bool tecHeaderValid(const std::uint8_t* header, std::int64_t length)
{
    if (header == nullptr || length < kTecHeaderSize)
        return false;
    if (header[0] != 0xFF || header[2] != 0x1E || header[3] != 1 || header[4] != 1 || header[16] != 3)
        return false;
    for (int i = 5; i <= 15; ++i)
        if (header[i] != 0xFF)
            return false;
    return header[18] == 0xFF && header[19] == 0xFF;
}

bool sjisIsDoubleByte(std::uint16_t code)
{
    const int lead = code & 0xFF;
    const int second = code >> 8;
    if (lead < 0x80)
        return false;
    if ((lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFA))
        return second >= 0x40 && second <= 0xFC && second != 0x7F;
    if (lead >= 0xFB && lead <= 0xFE)
        return second >= 32;
    return false;
}

bool tecIsFullWidthCode(std::uint16_t code)
{
    if (!sjisIsDoubleByte(code))
        return false;
    const int lead = code & 0xFF;
    const int second = code >> 8;
    if (lead == 0xEB && (second > 0xAD || second == 0x9F || second == 0xA0))
        return false;
    if (lead == 0xEC && (second < 0x94 || (second >= 0x9F && second <= 0xF5)))
        return false;
    if (lead == 0xFE && second >= 0x20 && second <= 0x7F)
        return false;
    return !(lead >= 0xFB && lead <= 0xFD);
}

int tecGlyphBytes(int glyphSize, std::uint16_t code)
{
    const int width = tecIsFullWidthCode(code) ? glyphSize : glyphSize / 2;
    return (width * glyphSize + 7) / 8;
}

int tecLoadFont(const char* path)
{
    if (registry.count >= kTecSlotCount || path == nullptr || !hasTecExtension(path))
        return kTecCannotLoad;
    // Only a regular file is opened: a FIFO or a device named like a font would block.
    platform::FileStatus status;
    FileHandle file(platform::openRegularFileStream(path, &status));
    if (!file)
        return kTecCannotLoad;
    const std::int64_t size = status.sizeBytes;
    if (size > kTecMaxFileBytes)
        return kTecNoMemory;
    std::unique_ptr<std::uint8_t[]> image(
        new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 1]);
    if (!image)
        return kTecNoMemory;
    if (std::fread(image.get(), 1, static_cast<std::size_t>(size), file.get())
        != static_cast<std::size_t>(size))
        return kTecCannotLoad;
    file.reset();
    return tecRegister(path, std::move(image), size);
}

int tecRegister(const char* path, std::unique_ptr<std::uint8_t[]> image, std::int64_t imageSize)
{
    if (path == nullptr || !image || !imageStructureValid(image.get(), imageSize))
        return kTecBadHeader;
    const std::string name = baseNameOf(path);
    int freeSlot = -1;
    for (int slot = 0; slot < kTecSlotCount; ++slot) {
        const LoadedFont& font = registry.fonts[slot];
        if (font.used && font.baseName == name)
            return kTecRefused;
        if (!font.used && freeSlot < 0)
            freeSlot = slot;
    }
    if (freeSlot < 0)
        return kTecRefused;
    LoadedFont& font = registry.fonts[freeSlot];
    font.baseName = name;
    font.image = std::move(image);
    font.size = imageSize;
    font.used = true;
    ++registry.count;
    ++registry.generation;
    return freeSlot;
}

int tecUnloadFont(int slot)
{
    if (slot < 0 || slot >= kTecSlotCount || !registry.fonts[slot].used)
        return kTecBadSlot;
    registry.fonts[slot] = LoadedFont();
    --registry.count;
    ++registry.generation;
    return kTecOk;
}

void tecClearRegistry()
{
    for (LoadedFont& font : registry.fonts)
        font = LoadedFont();
    registry.count = 0;
    ++registry.generation;
}

bool tecAnyLoaded()
{
    return registry.count != 0;
}

int tecLoadedCount()
{
    return registry.count;
}

std::uint32_t tecRegistryGeneration()
{
    return registry.generation;
}

int tecFindLoaded(std::uint32_t fontId, std::uint8_t sizeCode)
{
    const int pixels = tecSizeForCode(sizeCode);
    if (pixels < 0)
        return -1;
    for (int slot = 0; slot < kTecSlotCount; ++slot) {
        const LoadedFont& font = registry.fonts[slot];
        if (font.used && platform::readLe32(font.image.get() + 20) == fontId && font.image[17] == pixels)
            return slot;
    }
    return -1;
}

const std::uint8_t* tecGlyphAddress(int slot, std::uint16_t code)
{
    if (slot < 0 || slot >= kTecSlotCount || !registry.fonts[slot].used)
        return nullptr;
    const LoadedFont& font = registry.fonts[slot];
    std::int64_t offset = 0;
    int bytes = 0;
    if (!locateGlyph(font, rangeKey(code), code, &offset, &bytes))
        return nullptr;
    return font.image.get() + offset;
}

int tecRenderGlyph(TecGlyphRequest* request)
{
    if (!tecAnyLoaded() || request == nullptr || request->font == nullptr || request->output == nullptr)
        return kTecNoGlyph;
    const int pixels = tecSizeForCode(request->font->sizeCode);
    if (pixels < 0)
        return kTecBadSizeCode;
    const int slot = tecFindLoaded(request->font->fontId, request->font->sizeCode);
    if (slot < 0)
        return kTecNoGlyph;
    const std::uint8_t* glyph = tecGlyphAddress(slot, request->code);
    if (glyph == nullptr)
        return kTecNoGlyph;

    const int height = pixels;
    const int width = tecIsFullWidthCode(request->code) ? pixels : pixels / 2;
    const int bands = (height + 15) / 16;
    std::fill(request->output, request->output + width * bands, std::uint16_t { 0 });
    // Bit y of strip x is bit (x * height + y) of the glyph, counted from the MSB of byte 0; it
    // lands in unit (y / 16) * width + x, bit 15 - y % 16.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int bit = x * height + y;
            if (glyph[bit >> 3] & (0x80 >> (bit & 7)))
                request->output[(y >> 4) * width + x] |= static_cast<std::uint16_t>(0x8000 >> (y & 15));
        }
    }
    request->outHeight = static_cast<std::uint8_t>(height);
    request->outWidth = static_cast<std::uint8_t>(width);
    request->outData = glyph;
    return kTecOk;
}

int tecScanFolder(const char* folder, TecCatalogEntry* catalogue, int capacity)
{
    if (catalogue == nullptr || capacity < 2 || capacity > kTecCatalogCapacity || folder == nullptr
        || *folder == 0)
        return kTecScanFailed;
    for (int i = 0; i < capacity; ++i)
        catalogue[i] = TecCatalogEntry();

    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return kTecCannotLoad;
    std::vector<std::string> names;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());

    std::string prefix = folder;
    if (prefix == ".")
        prefix = "./";
    else if (prefix.size() >= 2 && prefix.back() == '.' && prefix[prefix.size() - 2] == '/')
        prefix.pop_back();
    if (prefix.back() != '/')
        prefix += '/';

    int filled = 0;
    for (const std::string& name : names) {
        if (filled >= capacity - 1)
            break;
        if (name.size() < 5 || !hasTecExtension(name))
            continue;
        const std::string path = prefix + name;
        // Anything but a regular file is passed over unopened (a FIFO would block the scan).
        FileHandle file(platform::openRegularFileStream(path.c_str()));
        if (!file)
            continue;
        std::uint8_t header[kTecHeaderSize];
        if (std::fread(header, 1, sizeof header, file.get()) != sizeof header
            || !tecHeaderValid(header, sizeof header))
            continue;
        TecCatalogEntry& entry = catalogue[filled++];
        entry.flags = kTecEntryValid;
        entry.fontId = platform::readLe32(header + 20);
        std::memcpy(entry.name, header + 28, sizeof entry.name);
        entry.path = path;
        entry.sizes[0] = header[17];
    }
    catalogue[filled].flags |= kTecEntryEnd;
    return kTecOk;
}
