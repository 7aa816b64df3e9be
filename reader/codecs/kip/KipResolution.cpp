// Conversions between dots per inch and the pixels per metre kept in planar image headers.
#include "reader/codecs/kip/KipResolution.h"

std::int32_t kp_dpiToPpm(std::int32_t dpi) noexcept
{
    // 64 bits, so that no dpi from a file can overflow the product.
    const auto hundredfold = static_cast<std::int64_t>(dpi) * 100;
    return static_cast<std::int32_t>(static_cast<double>(hundredfold) / 2.54 + 0.5);
}

std::int32_t kp_ppmToDpi(std::int32_t ppm) noexcept
{
    return static_cast<std::int32_t>(static_cast<double>(ppm) * 2.54 / 100 + 0.5);
}

std::int32_t kp_setXDensity(PlanarImage* image, std::int32_t dpi) noexcept
{
    image->header[kKipXResolution] = kp_dpiToPpm(dpi);
    return image->header[kKipXResolution];
}

std::int32_t kp_setYDensity(PlanarImage* image, std::int32_t dpi) noexcept
{
    image->header[kKipYResolution] = kp_dpiToPpm(dpi);
    return image->header[kKipYResolution];
}

std::int32_t kp_xDpi(const PlanarImage* image) noexcept
{
    return kp_ppmToDpi(image->header[kKipXResolution]);
}

std::int32_t kp_yDpi(const PlanarImage* image) noexcept
{
    return kp_ppmToDpi(image->header[kKipYResolution]);
}
