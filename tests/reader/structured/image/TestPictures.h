// Pictures made in the tests: PNG and JPEG by Qt's writers, headers assembled byte by byte.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <vector>

namespace image_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes toBytes(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

// A picture whose every pixel differs from its neighbours, so that turns and offsets show.
inline QImage patternImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * y * 13 + 7) & 0xFF));
    }
    return image.convertToFormat(format);
}

inline Bytes encode(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return toBytes(data);
}

inline Bytes pngOf(const QImage& image)
{
    return encode(image, "PNG");
}

inline Bytes jpegOf(const QImage& image, bool progressive = false)
{
    return encode(image, "JPEG", progressive);
}

// A black-and-white picture written with bit depth 1.
inline Bytes monoPng(int width, int height)
{
    QImage mono(width, height, QImage::Format_Mono);
    mono.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            mono.setPixel(x, y, (x + y) % 3 == 0 ? 1 : 0);
    }
    return pngOf(mono);
}

inline void putWord(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// A JPEG marker stream: start of image, `fill` extra 0xFF bytes before the frame marker `sof`,
// an application segment of `appLength` bytes before it, and the frame header.
inline Bytes jpegHeader(int sof, int width, int height, int fill = 0, int appLength = 16)
{
    Bytes out = { 0xFF, 0xD8, 0xFF, 0xE0 };
    putWord(out, appLength);
    for (int i = 2; i < appLength; ++i)
        out.push_back(static_cast<std::uint8_t>(i == 2 ? 0xFF : i));
    out.push_back(0xFF);
    for (int i = 0; i < fill; ++i)
        out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(sof));
    putWord(out, 11);
    out.push_back(8);
    putWord(out, height);
    putWord(out, width);
    out.insert(out.end(), { 1, 1, 0x11, 0 });
    return out;
}

} // namespace image_test
