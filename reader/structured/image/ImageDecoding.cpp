// Picture decoding.
#include "reader/structured/image/ImageDecoding.h"

#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "reader/engine/records/BookEntryDevice.h"
#include "reader/structured/book/BookOpen.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/engine/xml/GuardedEntryReads.h"

#include <QImageReader>

#include <memory>
#include <vector>

namespace {

// The largest picture decoded: the cache keeps 16-bit sides, and four bytes a pixel of this many
// pixels is already 64 MiB.
constexpr int kMaxSide = 32767;
// With this limit a 4096 by 4096 picture is just accepted, and so is 32767 by 512, while 32767 by
// 513 is refused although both its sides are in range.
constexpr qint64 kMaxPixels = qint64 { 1 } << 24;

struct PlanarDeleter {
    // Lets decodeCcfBytes hold the codec's picture in a unique_ptr, so that each early return
    // there releases it through kp_free.
    void operator()(PlanarImage* image) const { kp_free(image); }
};

} // namespace

PageImagePtr decodeQtImage(QIODevice* device, const char* format)
{
    if (!device)
        return nullptr;
    QImageReader reader(device, format);
    // The size is asked for before any pixel is decoded, so an oversized picture is refused
    // without its memory being allocated. An invalid size means the reader could not tell, and
    // decoding goes on.
    const QSize announced = reader.size();
    if (announced.isValid()
        && (announced.width() > kMaxSide || announced.height() > kMaxSide
            || qint64 { announced.width() } * announced.height() > kMaxPixels))
        return nullptr;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return nullptr;
    // The sides are tested again on the decoded picture because the reader may have announced no
    // size at all above.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        return nullptr;
    ImageHeader header;
    header.width = image.width();
    header.height = image.height();
    header.bitsPerSample = 16;
    header.planes = 1;
    // takeImage in ObjectPlacement.cpp uses this flag: it repaints such a picture in the page
    // colours and then clears the flag, so the repainting happens once per decoded picture.
    header.oneBit = image.depth() == 1 ? 1 : 0;
    PageImagePtr result = newPageImage(header);
    result->image = std::move(image);
    return result;
}

QImage packPlanarImage(const PlanarImage& planar)
{
    const int width = planar.header[kKipWidth];
    const int height = planar.header[kKipHeight];
    const int planes = planar.header[kKipPlanes];
    // The loops below trust these values: the sides must be positive and bounded, and the samples
    // 8 bits wide, for the plane offsets to be right. Anything else gives a null image, which
    // decodeCcfBytes turns into a null result.
    if (!planar.pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || planar.header[kKipDepth] != 8 || (planes != 1 && planes != 3))
        return QImage();
    QImage image(width, height, QImage::Format_RGB16);
    if (image.isNull())
        return image;
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::uint8_t* r = planar.pixels;
    // The planes lie one after another, each of width * height bytes. A grey picture has one
    // plane, so all three pointers share it and every pixel comes out with equal channels.
    const std::uint8_t* g = planes == 3 ? r + plane : r;
    const std::uint8_t* b = planes == 3 ? r + 2 * plane : r;
    for (int y = 0; y < height; ++y) {
        // Each row is fetched by scanLine because QImage pads rows to 4 bytes: a row 3 pixels wide
        // holds 6 bytes but takes 8. The source planes have no padding, so their index is y *
        // width + x.
        auto* row = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = at + static_cast<std::size_t>(x);
            // Keeps the top 5, 6 and 5 bits of the samples. For r 255, g 128, b 8 the parts are
            // 31, 32 and 1, which gives 0xFC01.
            row[x] = static_cast<std::uint16_t>((r[i] >> 3) << 11 | (g[i] >> 2) << 5 | (b[i] >> 3));
        }
    }
    return image;
}

PageImagePtr decodeCcfBytes(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    std::unique_ptr<PlanarImage, PlanarDeleter> planar(ccf_decode_memory(data, size, 1));
    if (!planar)
        return nullptr;
    QImage packed = packPlanarImage(*planar);
    if (packed.isNull())
        return nullptr;
    ImageHeader header;
    header.word0 = planar->header[kKipWord0];
    header.word1 = planar->header[kKipWord1];
    header.width = planar->header[kKipWidth];
    header.height = planar->header[kKipHeight];
    // This is the codec's sample depth, always 8 once packPlanarImage has accepted the picture,
    // not the 16 bits of a packed pixel that decodeQtImage records.
    header.bitsPerSample = planar->header[kKipDepth];
    header.mode = planar->header[kKipMode];
    header.planes = planar->header[kKipPlanes];
    header.xPelsPerMetre = planar->header[kKipXResolution];
    header.yPelsPerMetre = planar->header[kKipYResolution];
    PageImagePtr result = newPageImage(header);
    result->image = std::move(packed);
    return result;
}

PageImagePtr decodePngImage(const char* entryName)
{
    BookEntryDevice device(entryName);
    if (!device.open(QIODevice::ReadOnly))
        return nullptr;
    return decodeQtImage(&device, "PNG");
}

PageImagePtr decodeJpegImage(const char* entryName)
{
    BookEntryDevice device(entryName);
    if (!device.open(QIODevice::ReadOnly))
        return nullptr;
    return decodeQtImage(&device, "JPEG");
}

PageImagePtr decodeCcfImage(const char* entryName)
{
    const int handle = openBookHandle();
    const int size = bvfEntrySize(handle, entryName);
    // Pictures above 64 MiB of compressed data are not laid out on a page.
    if (size <= 0 || size > (64 << 20))
        return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const int read = readContainerBlockGuarded(handle, entryName, bytes.data(), bytes.size());
    // A short read is refused whole, so the decoder never sees the zeros left at the end of the
    // buffer.
    if (read != size)
        return nullptr;
    return decodeCcfBytes(bytes.data(), bytes.size());
}

PageImagePtr decodeImage(int type, const char* entryName)
{
    switch (type) {
    case kImagePng:
        return decodePngImage(entryName);
    case kImageJpeg:
        return decodeJpegImage(entryName);
    case kImageCcf:
        return decodeCcfImage(entryName);
    // kImageNone ends here too; callers get the same null as for a picture that failed to decode.
    default:
        return nullptr;
    }
}
