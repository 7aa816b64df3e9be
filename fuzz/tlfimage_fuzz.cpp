// Fuzz target for the picture probes and decoders of structured books. The last byte chooses the
// kind (its value mod 3: PNG, JPEG, CCF); the bytes before it are the picture entry. The probe
// reads the entry through a reader that hands out at most 200 bytes a call; a size it reports is
// positive. Pictures whose header reports more than a megapixel are not decoded, so that the time
// goes into the parsing. What decodes has a positive size within 16 bits, its header agreeing with
// its pixels (and, for PNG and CCF, with the probe); turning it exchanges the sides, and scaling
// by a half gives the rounded size.
#include "reader/structured/image/ImageDecoding.h"
#include "reader/structured/image/ImageProbes.h"
#include "reader/structured/image/PageImage.h"

#include "support/FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr long long kMaxFuzzPixels = 1 << 20;

void checkDecoded(const PageImagePtr& image, const ImageHeader& probed, bool probeAgrees)
{
    if (!image)
        return;
    const ImageHeader& h = image->header;
    CHECK(h.width > 0 && h.height > 0 && h.width <= 32767 && h.height <= 32767);
    CHECK(image->image.width() == h.width && image->image.height() == h.height);
    if (probeAgrees) {
        CHECK(h.width == probed.width);
        CHECK(h.height == probed.height);
    }
    const PageImagePtr turned = rotatePageImage(*image);
    CHECK(turned && turned->image.width() == h.height && turned->image.height() == h.width);
    const PageImagePtr half = scalePageImage(*image, 0.5, 0.5);
    CHECK(half && half->header.width == std::max(1, static_cast<int>(h.width * 0.5 + 0.5))
        && half->header.height == std::max(1, static_cast<int>(h.height * 0.5 + 0.5)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Qt refuses pictures whose pixels would pass 8 MiB, whatever their header said to the probe.
    QImageReader::setAllocationLimit(8);
    const int type = data[size - 1] % 3 + 1;
    const std::size_t length = size - 1;
    const ImageEntryReader whole = memoryEntryReader(data, length);
    const ImageEntryReader pieces
        = [&whole](std::uint32_t offset, std::uint32_t count, std::uint8_t* buffer) {
              return whole(offset, std::min<std::uint32_t>(count, 200), buffer);
          };
    ImageHeader header;
    const int status = probeImage(type, pieces, &header);
    CHECK(status == 0 || status == -1);
    if (status == 0) {
        CHECK(header.width > 0 && header.height > 0);
        CHECK(header.bitsPerSample == 16 && header.planes == 1);
        if (static_cast<long long>(header.width) * header.height > kMaxFuzzPixels)
            return 0;
    }
    if (type == kImageCcf) {
        checkDecoded(decodeCcfBytes(data, length), header, status == 0);
        return 0;
    }
    QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const PageImagePtr image = decodeQtImage(&device, type == kImagePng ? "PNG" : "JPEG");
    // Qt reads a PNG's size from the same IHDR chunk the probe reads.
    checkDecoded(image, header, type == kImagePng && status == 0);
    return 0;
}
