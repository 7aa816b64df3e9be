/*
 * Turns inclusive corners into an origin, size and pixel count, and leaves rect untouched when it
 * refuses them.
 */
#include "reader/codecs/kip/analysis/AnalysisRect.h"

#include "reader/codecs/ccf/CcfContext.h"

bool analysis_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    AnalysisRect* rect) noexcept
{
    // Widened before subtracting, so extreme corners cannot overflow; reversed corners wrap to
    // huge values here, but are refused before the product is looked at.
    const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(x1) - x0 + 1);
    const std::uint64_t height = static_cast<std::uint64_t>(static_cast<std::int64_t>(y1) - y0 + 1);
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= stride || width * height > UINT32_MAX) {
        ccf_set_error_status(kCcfStatusFailure);
        return false;
    }
    rect->x0 = x0;
    rect->y0 = y0;
    rect->width = static_cast<std::int32_t>(width);
    rect->height = static_cast<std::int32_t>(height);
    rect->count = width * height;
    return true;
}
