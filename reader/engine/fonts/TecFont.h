// TEC bitmap font files and the font registry: header check, folder catalogue, whole-file loading
// into 31 registry slots, lookup by font id and pixel size, and glyph extraction into the band
// layout that glyph drawing consumes. Plain functions over one global registry; GUI thread only.
//
// File layout (little-endian): @0 0xFF, @1 any, @2 0x1E, @3 1, @4 1, @5..15 0xFF, @16 3,
// @17 u8 glyph size in pixels, @18..19 0xFF, @20 u32 font id, @24 u32 unused, @28 char[36] name,
// @64 code ranges of 8 bytes (u16 first, u16 last, u32 offset of the glyph data counted from 64),
// ended by a first code of 0xFFFF. A glyph is `width` strips (columns) of `height` bits (rows from
// the top), MSB first, with nothing between strips: ceil(width * height / 8) bytes.
//
// Codes: the lead byte in the low 8 bits, the second byte in the high 8 bits; a two-byte code is
// compared with the ranges as lead * 256 + second, a one-byte code as itself.
//
// Every range and glyph address is checked against the size of the loaded file: a file whose range
// table or glyph ranges run past its end is refused at load (kTecBadHeader), and a lookup never
// returns a glyph that does not lie wholly inside the file.
#pragma once

#include "reader/engine/state/EngineTypes.h"

#include <cstdint>
#include <memory>

inline constexpr int kTecHeaderSize = 64;
inline constexpr int kTecSlotCount = 31;
inline constexpr int kTecCatalogCapacity = 32;
inline constexpr int kTecMaxGlyphSize = 48; // largest size of the size-code table
// Output units of the largest glyph: 48 strips * 48 bits (three 16-bit bands).
inline constexpr int kTecMaxGlyphUnits = kTecMaxGlyphSize * kTecMaxGlyphSize / 16;
// A TEC file larger than this is not a font (65536 codes of 48 px need under 19 MB).
inline constexpr std::int64_t kTecMaxFileBytes = 32LL * 1024 * 1024;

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

struct TecFontSelector {
    std::uint8_t sizeCode = 0; // low 4 bits 0; code / 16 indexes the size table
    std::uint32_t fontId = 0;
};

struct TecGlyphRequest {
    std::uint16_t code = 0;
    const TecFontSelector* font = nullptr;
    std::uint16_t* output = nullptr; // width * stride / 16 units, at most kTecMaxGlyphUnits
    std::uint8_t outHeight = 0;
    std::uint8_t outWidth = 0;
    const std::uint8_t* outData = nullptr; // the glyph's bytes inside the file image
};

// Size table by size code / 16; codes 0xE0, 0xF0 and codes with low bits set are invalid.
int tecSizeForCode(std::uint8_t sizeCode); // pixels, or kTecBadSizeCode
// The size code of a pixel size of the table (16 -> 0x60), or 0 when the size is not in it.
std::uint8_t tecCodeForSize(int pixels);

// True when the first 64 bytes carry every fixed value of a TEC header.
bool tecHeaderValid(const std::uint8_t* header, std::int64_t length);
bool sjisIsDoubleByte(std::uint16_t code);
bool tecIsFullWidthCode(std::uint16_t code);
// Bytes of one glyph of `code` in a font of `glyphSize` pixels.
int tecGlyphBytes(int glyphSize, std::uint16_t code);

// Reads a whole ".TEC" file into a free slot: the slot, or kTecCannotLoad (31 loaded, wrong
// extension, not a regular file, open, size or read failure), kTecNoMemory, kTecBadHeader
// (header or range table invalid, ranges past the end), kTecRefused (same base name loaded).
int tecLoadFont(const char* path);
// Takes over a file image already in memory (validated like tecLoadFont): the slot, or
// kTecBadHeader, kTecRefused (same base name or no free slot). The image is freed on refusal.
// The base name is the part after the last '/', ':' or '\' (a '\' that is the second byte of a
// two-byte character does not count).
int tecRegister(const char* path, std::unique_ptr<std::uint8_t[]> image, std::int64_t imageSize);
int tecUnloadFont(int slot); // 0, or kTecBadSlot
// Unloads every slot.
void tecClearRegistry();
bool tecAnyLoaded();
int tecLoadedCount();
// Changes whenever a font is registered or unloaded, so that a holder of glyphs rendered earlier
// can tell that the bits of a font may have changed.
std::uint32_t tecRegistryGeneration();
int tecFindLoaded(std::uint32_t fontId, std::uint8_t sizeCode); // slot or -1
const std::uint8_t* tecGlyphAddress(int slot, std::uint16_t code); // null when not found
int tecRenderGlyph(TecGlyphRequest* request);
// Catalogues the valid font files of a folder (at most capacity - 1 entries), taking directory
// entries in the byte order of their names so that the catalogue order is the same on every run.
// Only regular files are looked into (through symbolic links); a FIFO or device is never opened.
// Clears the catalogue but never touches loaded fonts. 0, kTecScanFailed or kTecCannotLoad.
int tecScanFolder(const char* folder, TecCatalogEntry* catalogue, int capacity);
