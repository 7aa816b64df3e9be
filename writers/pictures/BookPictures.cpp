// Pictures for generated books.
#include "writers/pictures/BookPictures.h"

#include "writers/ccf/CcfImageBuilder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace {

// Limits a drawn RGB32 pattern to 4096 x 4096 x 4 bytes, which is 64 MiB.
constexpr int kMaxSide = 4096;

QByteArray written(const QImage& image, const char* format, bool progressive, QString* error)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return QByteArray();
    }
    return data;
}

} // namespace

QImage picturePattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The three hues stay 120 degrees apart: seed 1 gives 67, 187 and 307. Seeds 360 apart repeat
    // the same colours.
    const QColor ground = QColor::fromHsv((seed * 67) % 360, 60, 240);
    const QColor band = QColor::fromHsv((seed * 67 + 120) % 360, 200, 180);
    const QColor disc = QColor::fromHsv((seed * 67 + 240) % 360, 230, 150);
    image.fill(ground);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    // Each band leans right by the full height from bottom to top, so the loop starts at -height;
    // from 0, the upper left corner would stay bare. Bands are 10 wide with gaps of 14.
    for (int x = -height; x < width; x += 24)
        painter.drawPolygon(QPolygon({ QPoint(x, height), QPoint(x + 10, height), QPoint(x + 10 + height, 0),
            QPoint(x + height, 0) }));
    painter.setBrush(disc);
    // The floor of 2 keeps a disc in tiny pictures; 64 x 48 gives a radius of 16.
    const int r = std::max(2, std::min(width, height) / 3);
    painter.drawEllipse(QPoint(width / 2, height / 2), r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2));
    // Inset by one so that the 2-wide pen, centred on the outline, runs along the picture's edge
    // instead of being half cut off.
    painter.drawRect(1, 1, width - 2, height - 2);
    return image;
}

QByteArray makePicture(const PicturePlan& plan, QString* error)
{
    if (plan.width < 1 || plan.height < 1 || plan.width > kMaxSide || plan.height > kMaxSide) {
        if (error)
            *error = QStringLiteral("picture size %1x%2 out of range").arg(plan.width).arg(plan.height);
        return QByteArray();
    }
    // Returns before the pattern is drawn: here the seed goes to the CCF builder and picks no
    // hues.
    if (plan.format == "ccf") {
        ccfgen::CcfImagePlan ccf;
        ccf.frame.width = plan.width;
        ccf.frame.height = plan.height;
        ccf.frame.seed = static_cast<std::uint64_t>(plan.seed);
        ccf.colourMode = 1;
        ccf.layers[0].type = 2;
        ccf.layers[1].type = 2;
        const std::vector<std::uint8_t> bytes = ccfgen::buildImage(ccf).bytes;
        // Copies the bytes, since the vector ends with this block.
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    const QImage image = picturePattern(plan.width, plan.height, plan.seed);
    if (plan.format == "png")
        return written(image, "PNG", false, error);
    // Reduced to one bit per pixel before writing, because Qt's PNG writer takes the bit depth
    // from the image format; thresholding adds no dither dots.
    if (plan.format == "png1")
        return written(image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "PNG", false, error);
    if (plan.format == "jpeg")
        return written(image, "JPEG", false, error);
    if (plan.format == "jpeg-progressive")
        return written(image, "JPEG", true, error);
    if (error)
        *error = QStringLiteral("unknown picture format %1").arg(QString::fromUtf8(plan.format));
    return QByteArray();
}
