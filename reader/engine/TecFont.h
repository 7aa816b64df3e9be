// TEC bitmap font files and the font registry: header check, folder catalogue, whole-file loading
// into 31 registry slots, lookup by font id and pixel size, and glyph extraction into the band
// layout that glyph drawing consumes.
//
// File layout (little-endian): @0 0xFF, @1 any, @2 0x1E, @3 1, @4 1, @5..15 0xFF, @16 3,
// @17 u8 glyph size in pixels, @18..19 0xFF, @20 u32 font id, @24 u32 unused, @28 char[36] name,
// @64 code ranges of 8 bytes (u16 first, u16 last, u32 offset of the glyph data counted from 64),
// ended by a first code of 0xFFFF. A glyph is `width` strips of `height` bits, MSB first.
//
// Codes: the lead byte in the low 8 bits, the second byte in the high 8 bits; a two-byte code is
// compared with the ranges as lead * 256 + second, a one-byte code as itself.
#pragma once

#include <cstdint>

inline constexpr int kTecHeaderSize = 64;
inline constexpr int kTecSlotCount = 31;
inline constexpr int kTecCatalogCapacity = 32;

// Result codes of the font library.
enum TecStatus : int {
    kTecOk = 0,
    kTecScanFailed = -1,
    kTecBadHeader = -2,
    kTecBadSizeCode = -4,
    kTecCannotLoad = -7,
    kTecNoMemory = -8,
    kTecBadSlot = -9,
    kTecRefused = -11,
    kTecNoGlyph = -30,
};

const char* tecStatusText(int status);

// One catalogued font file (a folder scan fills an array of these).
struct TecCatalogEntry {
    std::uint8_t flags = 0; // bit 0 valid; bit 7 set on the entry after the last one
    std::uint32_t fontId = 0; // header @20
    char name[36] = {}; // header @28
    char path[256] = {};
    std::uint8_t sizes[32] = {}; // sizes[0] = header @17
};

struct TecFontSelector {
    std::uint8_t sizeCode = 0; // low 4 bits 0; code / 16 indexes the size table
    std::uint32_t fontId = 0;
};

struct TecGlyphRequest {
    std::uint16_t code = 0;
    const TecFontSelector* font = nullptr;
    std::uint16_t* output = nullptr; // width * stride / 16 units (at most 48 * 48 / 16)
    std::uint8_t outHeight = 0;
    std::uint8_t outWidth = 0;
    const std::uint8_t* outData = nullptr; // the glyph's bytes inside the file image
};

// Size table by size code / 16; codes 0xE0, 0xF0 and codes with low bits set are invalid.
int tecSizeForCode(std::uint8_t sizeCode); // pixels, or kTecBadSizeCode

bool tecHeaderValid(const std::uint8_t* header, std::int64_t length);
bool sjisIsDoubleByte(std::uint16_t code);
bool tecIsFullWidthCode(std::uint16_t code);

int tecLoadFont(const char* path);
int tecRegister(const char* path, std::uint8_t* image, std::int64_t imageSize);
int tecUnloadFont(int slot);
void tecClearRegistry();
bool tecAnyLoaded();
int tecFindLoaded(std::uint32_t fontId, std::uint8_t sizeCode);
const std::uint8_t* tecGlyphAddress(int slot, std::uint16_t code);
int tecRenderGlyph(TecGlyphRequest* request);
int tecScanFolder(const char* folder, TecCatalogEntry* catalogue, int capacity);
