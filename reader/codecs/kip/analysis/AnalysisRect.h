// The rectangle every analysis pass works on: inclusive corners in a plane of a given stride, its
// width, height and pixel count. A label map indexes its pixels with 32-bit labels, so a
// rectangle of more than 2^32 − 1 pixels is refused, as is one reaching outside the plane's rows.
#pragma once

#include <cstdint>

struct AnalysisRect {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t count = 0; // width × height
};

// Fills rect from the corners; false, with the error status set to 1 unless already set, when
// x1 < x0, y1 < y0, a corner is negative or x1 is not below the stride.
bool analysis_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    AnalysisRect* rect) noexcept;
