// The library's own raw image file: a 128-byte header, then the pixel buffer exactly as held in
// memory (planes one after another). Little-endian fields: @0 'M'; @1, @3, @5, @7, @9, @11, @13
// the low 16 bits of header words 0, 1, width, height, depth, mode and planes; @15 and @19 the
// X and Y resolution in pixels per metre (32 bits); @23 zeros up to 128.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdio>

constexpr int kKipRawHeaderBytes = 128;

// 0 when the image fits the format, else the refusal code: 11 or 12 for a width or height outside
// 1..65535 (the header keeps 16 bits), 14 for planes outside 1..4, 16 for a buffer whose size the
// library does not accept.
int kp_rawRefusal(const PlanarImage* image) noexcept;
// Writes the file to the stream: 0, or 21 when a write came up short.
int kp_writeRaw(std::FILE* stream, const PlanarImage* image) noexcept;
