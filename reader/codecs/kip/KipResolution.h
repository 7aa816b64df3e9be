// Resolution words of planar images: dots per inch as given by JPEG headers, stored as pixels per
// metre.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// trunc(dpi × 100 / 2.54 + 0.5), the product dpi × 100 formed in integers first: 72 gives 2835.
std::int32_t kp_dpiToPpm(std::int32_t dpi) noexcept;
// trunc(ppm × 2.54 / 100 + 0.5): 2835 gives 72.
std::int32_t kp_ppmToDpi(std::int32_t ppm) noexcept;
// Store kp_dpiToPpm(dpi) in the image's X or Y resolution word and return it.
std::int32_t kp_setXDensity(PlanarImage* image, std::int32_t dpi) noexcept;
std::int32_t kp_setYDensity(PlanarImage* image, std::int32_t dpi) noexcept;
// kp_ppmToDpi of the image's X or Y resolution word: the density a JPEG file carries.
std::int32_t kp_xDpi(const PlanarImage* image) noexcept;
std::int32_t kp_yDpi(const PlanarImage* image) noexcept;
