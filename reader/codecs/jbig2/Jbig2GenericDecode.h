// Arithmetic decoding of a generic region's bitmap (MMR off, no skipped pixels): each pixel in the
// context its template forms from the pixels decoded before it, with typical prediction when the
// region asks for it.
//
// Context bits, most significant first, read over each template in rows from the top and left to
// right; An is the adaptive pixel of slot n, at the place its region gives:
//   template 0 (16 bits): A4 (-1,-2) (0,-2) (1,-2) A3 | A2 (-2,-1) .. (2,-1) A1 | (-4,0) .. (-1,0)
//   template 1 (13 bits): (-1,-2) .. (2,-2) | (-2,-1) .. (2,-1) A1 | (-3,0) .. (-1,0)
//   template 2 (10 bits): (-1,-2) (0,-2) (1,-2) | (-2,-1) .. (1,-1) A1 | (-2,0) (-1,0)
//   template 3 (10 bits): (-3,-1) .. (1,-1) A1 | (-4,0) .. (-1,0)
// Pixels outside the bitmap count as 0.
#pragma once

#include "reader/codecs/jbig2/Jbig2Decoder.h"

#include <cstdint>

struct Jbig2AdaptivePixel {
    int dx = 0;
    int dy = 0;
};

struct Jbig2GenericCoding {
    int templateId = 2; // 0 to 3
    bool typicalPrediction = false; // TPGDON
    Jbig2AdaptivePixel at[4]; // A1 to A4; template 0 uses four, the others one
};

// The number of adaptive pixels of a template (4 for template 0, else 1).
int jbig2_adaptive_pixel_count(int templateId) noexcept;
// Whether a pixel at (dx, dy) from the one being decoded has been decoded before it: on a row
// above, or left of it on its own row.
bool jbig2_adaptive_pixel_allowed(Jbig2AdaptivePixel pixel) noexcept;
// The number of context bits of a template.
int jbig2_context_bits(int templateId) noexcept;

// Decodes every row of `bitmap` (rows of its stride, bits beyond its width left 0) with the MQ
// decoder already started; the context tables must hold 2^jbig2_context_bits entries, cleared.
// The coding's template must be 0 to 3 and its adaptive pixels allowed.
void jbig2_decode_generic(
    MqDecoder* mq, Jbig2Tables tables, Jbig2Bitmap* bitmap, const Jbig2GenericCoding& coding) noexcept;
