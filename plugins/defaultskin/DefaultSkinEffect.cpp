// Drawing of the effect image: in its place in the playing area, and over the whole screen with
// the tune's name below it.
#include "plugins/defaultskin/DefaultSkin.h"

#include "plugins/api/MediaInfo.h"
#include "plugins/api/NativePath.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

using namespace skinlayout;

namespace {

const QColor kNameShadow(38, 38, 38);
const QColor kNameInk(250, 250, 250);
const QLatin1String kEllipsis("...");
const QLatin1String kFieldSeparator(" - ");
constexpr int kFullScreenNamePixels = 14;

// `size` scaled to fit `bounds`, keeping its aspect.
QSize fitted(const QSize& size, const QSize& bounds)
{
    const double factor
        = std::min(double(bounds.width()) / size.width(), double(bounds.height()) / size.height());
    return QSize(std::clamp(int(std::lround(size.width() * factor)), 1, bounds.width()),
        std::clamp(int(std::lround(size.height() * factor)), 1, bounds.height()));
}

QImage resized(const QImage& image, const QSize& size)
{
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void DefaultSkin::drawEffectImage(QPixmap* pixmap, int area, const QImage* image, QRegion& region, MediaInfo&)
{
    if (!pixmap || pixmap->isNull())
        return;
    const QRect place = areaRect(AreaEffectImage);
    QPainter painter(pixmap);
    drawBackground(&painter, area, place.x(), place.y(), place.width(), place.height());
    region += place;
    if (area != 0 || !image || image->isNull())
        return;
    // The image shows at the scale's size when that fills the place exactly, else fitted into it.
    QSize size = image->size() * scale_;
    if (size != place.size())
        size = fitted(image->size(), place.size());
    const QRect shown(place.x() + (place.width() - size.width()) / 2,
        place.y() + (place.height() - size.height()) / 2, size.width(), size.height());
    painter.setClipRect(place);
    painter.drawImage(shown.topLeft(), resized(*image, size));
    region += shown & place;
}

void DefaultSkin::drawEffectImageFull(QPainter& painter, const QImage* image, MediaInfo& media)
{
    // The whole screen: the painter's device, which on the handheld is the screen's size.
    const Orientation o = orientation();
    const QRect table = areaRect(AreaFullScreen);
    const QRect screen
        = painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height()) : table;
    painter.fillRect(screen, Qt::black);
    if (image && !image->isNull()) {
        QSize size = image->size() * scale_;
        if (size.width() > screen.width() || size.height() > screen.height())
            size = fitted(image->size(), screen.size());
        painter.drawImage(QPoint(screen.x() + (screen.width() - size.width()) / 2,
                              screen.y() + (screen.height() - size.height()) / 2),
            resized(*image, size));
    }
    if (!musicNameOn_)
        return;
    QString text = media.title.isEmpty() ? nativepath::displayName(media.fileInfo.fileName()) : media.title;
    if (!media.artist.isEmpty())
        text += kFieldSeparator + media.artist;
    if (!media.album.isEmpty())
        text += kFieldSeparator + media.album;
    const QFont font = pixelFont(kFullScreenNamePixels);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) > screen.width()) {
        // The cut counts a half-width character as one unit; the units across the screen are
        // taken from a digit's width, then the cut is stepped back until the pixels fit too.
        const int units = screen.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
        int keep = std::max(getStrCutLength(text, units, 3), 0);
        while (keep > 0 && metrics.horizontalAdvance(text.left(keep) + kEllipsis) > screen.width())
            --keep;
        if (keep > 0 && text.at(keep).isLowSurrogate())
            --keep;
        text = text.left(keep) + kEllipsis;
    }
    // The name is centred on the table's point, which lies at the same place from the bottom
    // centre on any screen.
    const LayoutRect& name = kAreaRects[o][AreaFullScreenName];
    const LayoutRect& whole = kAreaRects[o][AreaFullScreen];
    const int centreX = screen.x() + screen.width() * name.x / whole.w;
    const int baseline = screen.bottom() + 1 - (whole.h - name.y) * scale_;
    const int x = centreX - metrics.horizontalAdvance(text) / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(kNameShadow);
    painter.drawText(x - 1, baseline, text);
    painter.setPen(kNameInk);
    painter.drawText(x, baseline, text);
    painter.restore();
}
