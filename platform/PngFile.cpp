// A picture written as a PNG file in one replacement.
#include "platform/PngFile.h"

#include "platform/LocalFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace platform {

bool replaceFileWithPng(const QString& path, const QImage& image, QString* errorText)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        if (errorText)
            *errorText = path + QStringLiteral(": the picture could not be coded as PNG");
        return false;
    }
    return replaceFileContents(path, png, errorText);
}

} // namespace platform
