// Picture records and their transformations.
#include "reader/structured/image/PageImage.h"

#include <cmath>
#include <cstring>

namespace {

// Sizes are kept in 16-bit fields of the cache; a larger side is refused rather than wrapped.
constexpr double kMaxSide = 32767;

} // namespace

// The comparison is exact and case-sensitive: "image/PNG", or a type with parameters after it,
// gives kImageNone, and so does null.
int imageTypeOf(const char* mime)
{
    if (!mime)
        return kImageNone;
    if (std::strcmp(mime, "image/png") == 0)
        return kImagePng;
    if (std::strcmp(mime, "image/jpeg") == 0)
        return kImageJpeg;
    if (std::strcmp(mime, "image/x-ccf") == 0)
        return kImageCcf;
    return kImageNone;
}

PageImagePtr newPageImage(const ImageHeader& header)
{
    auto image = std::make_shared<PageImage>();
    image->header = header;
    return image;
}

PageImagePtr scalePageImage(const PageImage& source, double fx, double fy)
{
    // Written as !(fx > 0) so that a NaN factor is refused along with zero and negative ones.
    if (source.image.isNull() || !(fx > 0) || !(fy > 0))
        return nullptr;
    // Adding a half before truncating rounds halves up: a width of 101 at 0.5 gives 50.5 + 0.5 =
    // 51. The result stays a double until the range test has passed, since converting a value too
    // large for int is undefined.
    const double w = std::trunc(source.header.width * fx + 0.5);
    const double h = std::trunc(source.header.height * fy + 0.5);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    // The copy starts with the source's whole header, so its resolutions and one-bit flag carry
    // over; only the sides change.
    PageImagePtr scaled = newPageImage(source.header);
    scaled->header.width = static_cast<std::int32_t>(w);
    scaled->header.height = static_cast<std::int32_t>(h);
    scaled->image = source.image.scaled(
        static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled->image.isNull())
        return nullptr;
    scaled->scaledCopy = true;
    scaled->magnified = source.magnified;
    return scaled;
}

namespace {

// `Pixel` must be exactly as wide as a pixel of both images, and `to` must already have the sides
// of `from` exchanged. In a 3 x 2 picture the pixel at column 0, row 0 goes to column 0, row 2,
// and the one at column 2, row 1 goes to column 1, row 0.
template <typename Pixel> void turnPixels(const QImage& from, QImage* to)
{
    const int w = from.width();
    const int h = from.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(from.constScanLine(y));
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Pixel*>(to->scanLine(w - 1 - x))[y] = row[x];
    }
}

} // namespace

PageImagePtr rotatePageImage(const PageImage& source)
{
    if (source.image.isNull())
        return nullptr;
    const QImage& src = source.image;
    QImage turned;
    // Each branch first converts to one fixed format, so that the pixel type given to turnPixels
    // matches the memory. Alpha is tested before depth because an indexed picture can also have
    // transparent colours, which the last branch is not meant for.
    if (src.hasAlphaChannel()) {
        const QImage from = src.convertToFormat(QImage::Format_ARGB32);
        turned = QImage(from.height(), from.width(), QImage::Format_ARGB32);
        if (!turned.isNull())
            turnPixels<std::uint32_t>(from, &turned);
    } else if (src.depth() > 16) {
        // Kept at 32 bits: a turn loses no colour.
        const QImage from = src.convertToFormat(QImage::Format_RGB32);
        turned = QImage(from.height(), from.width(), QImage::Format_RGB32);
        if (!turned.isNull())
            turnPixels<std::uint32_t>(from, &turned);
    } else if (src.depth() > 8) {
        const QImage from = src.convertToFormat(QImage::Format_RGB16);
        turned = QImage(from.height(), from.width(), QImage::Format_RGB16);
        if (!turned.isNull())
            turnPixels<std::uint16_t>(from, &turned);
    } else {
        // turnPixels moves whole bytes, so a picture with several pixels to a byte is widened to 8
        // bits first.
        const QImage from
            = src.format() == QImage::Format_Indexed8 ? src : src.convertToFormat(QImage::Format_Indexed8);
        turned = QImage(from.height(), from.width(), QImage::Format_Indexed8);
        if (!turned.isNull()) {
            // The pixels are only indices; without the same table the turned picture would lose
            // its colours.
            turned.setColorTable(from.colorTable());
            turnPixels<std::uint8_t>(from, &turned);
        }
    }
    // A QImage that could not be allocated is null; the turn then fails as a whole.
    if (turned.isNull())
        return nullptr;
    PageImagePtr result = newPageImage(source.header);
    ImageHeader& h = result->header;
    std::swap(h.word0, h.word1);
    std::swap(h.width, h.height);
    std::swap(h.xPelsPerMetre, h.yPelsPerMetre);
    result->image = std::move(turned);
    result->magnified = source.magnified;
    result->scaledCopy = source.scaledCopy;
    return result;
}

void recolorImage(QImage* image, std::uint32_t text, std::uint32_t background)
{
    if (!image || image->isNull() || (text == 0 && background == 0xFFFFFF))
        return;
    *image = image->convertToFormat(QImage::Format_RGB32);
    // Weighs one colour channel: grey 0 gives the text's value, 255 the background's. With text
    // 0x20, background 0xF0 and grey 128 it is (127 x 32 + 128 x 240) / 255 = 136. The division
    // comes before the shift back into place.
    const auto blend = [](std::uint32_t grey, std::uint32_t t, std::uint32_t b, int shift) {
        const std::uint32_t tc = t >> shift & 0xFF;
        const std::uint32_t bc = b >> shift & 0xFF;
        return ((255 - grey) * tc + grey * bc) / 255 << shift;
    };
    for (int y = 0; y < image->height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            // Qt keeps the top byte of a 32-bit pixel set: only the colour counts.
            const std::uint32_t rgb = row[x] & 0xFFFFFF;
            std::uint32_t out = 0;
            if (rgb == 0xFFFFFF)
                out = background;
            else if (rgb == 0)
                out = text;
            else {
                // In a grey all three channels are equal, so the lowest one stands for the pixel.
                const std::uint32_t g = rgb & 0xFF;
                out = blend(g, text, background, 16) | blend(g, text, background, 8)
                    | blend(g, text, background, 0);
            }
            row[x] = 0xFF000000u | (out & 0xFFFFFF);
        }
    }
}
