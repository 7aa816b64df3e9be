// Putting decoded regions on the page bitmap: the page's default pixel value, and a region bitmap
// combined into the page at its place by one of the combination operators.
#pragma once

#include "reader/codecs/jbig2/Jbig2Decoder.h"

#include <cstdint>

enum Jbig2Operator : int {
    kJbig2Or = 0,
    kJbig2And = 1,
    kJbig2Xor = 2,
    kJbig2Xnor = 3,
    kJbig2Replace = 4,
};

// Every pixel of the bitmap set to `value` (0 or 1); the bits beyond its width stay 0.
void jbig2_fill_bitmap(Jbig2Bitmap* bitmap, int value) noexcept;

// Combines every pixel of `region` with the page pixel at (x + rx, y + ry): page = page OP region.
// The region must lie within the page; the page's bits beyond its width stay 0.
void jbig2_compose(Jbig2Bitmap* page, const Jbig2Bitmap& region, std::uint32_t x, std::uint32_t y,
    Jbig2Operator op) noexcept;
