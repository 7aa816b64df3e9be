// Planar images written straight to a BMP stream.
#include "reader/codecs/kip/bmp/KipBitmap.h"

int kp_WriteBitmap(std::FILE*, const PlanarImage*) noexcept
{
    return kKipBitmapNotConvertible;
}
