// The skin's state: pictures, window and layout, display options, background.
#include "plugins/defaultskin/DefaultSkin.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

using namespace skinlayout;

namespace {

QString picturePath(Picture index, int scale)
{
    return QStringLiteral("%1/scale%2/%3.png")
        .arg(QLatin1String(kResourceRoot))
        .arg(scale)
        .arg(QLatin1String(kPictureNames[index]));
}

} // namespace

// Pictures need a GUI application. A process without one (a command-line player, a library
// scan) may still load the plug-in and ask for buttons and seek positions; its skin then loads
// no picture and draws nothing.
bool DefaultSkin::hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

DefaultSkin::DefaultSkin()
{
    loadPictures(scale_);
}

DefaultSkin::~DefaultSkin() = default;

// Drops every picture and loads all but the backgrounds at `scale`; the backgrounds load on
// demand.
void DefaultSkin::loadPictures(int scale)
{
    for (auto& slot : resImage_)
        slot.reset();
    pictureScale_ = scale;
    if (!hasGuiApplication())
        return;
    for (int index = PicBackPortraitEffect + 1; index < kPictureCount; ++index)
        picture(Picture(index));
}

// Callers hold the returned reference while they draw: a slot is only ever filled here, so no
// picture goes away under them.
const QPixmap& DefaultSkin::picture(Picture index)
{
    if (!resImage_[index])
        resImage_[index] = std::make_unique<QPixmap>(picturePath(index, pictureScale_));
    return *resImage_[index];
}

const QPixmap& DefaultSkin::background()
{
    return picture(Picture(layoutIndex_));
}

void DefaultSkin::loadBack()
{
    for (int index = PicBackLandscape; index <= PicBackPortraitEffect; ++index)
        resImage_[index].reset();
    if (hasGuiApplication())
        background();
}

void DefaultSkin::setWindowRect(int, const QSize&, const QSize& windowSize)
{
    windowWidth_ = windowSize.width();
    windowHeight_ = windowSize.height();
    layoutIndex_ = windowWidth_ < windowHeight_ ? Portrait : Landscape;
    scale_ = windowWidth_ <= kScreenWidth[Landscape] ? 1 : 2;
    xOffset_ = xOffsetFor(windowWidth_, scale_);
    knobWidth_ = kKnobWidth * scale_;
    if (effectOn_)
        layoutIndex_ += 2;
    if (pictureScale_ != scale_)
        loadPictures(scale_);
    // Without its picture the background is taken to be the screen's size.
    const int screenHeight = kScreenHeight[orientation()] * scale_;
    const int backHeight
        = hasGuiApplication() && !background().isNull() ? background().height() : screenHeight;
    panelOffset_ = backHeight - kPanelHeight * scale_;
}

void DefaultSkin::setEffectMode(bool effectOn, bool musicNameOn, bool nextTitleOn)
{
    effectOn_ = effectOn;
    musicNameOn_ = musicNameOn;
    nextTitleOn_ = nextTitleOn;
    if (effectOn_ && layoutIndex_ < 2)
        layoutIndex_ += 2;
    else if (!effectOn_ && layoutIndex_ >= 2)
        layoutIndex_ -= 2;
}

void DefaultSkin::drawBackground(QPainter* painter, int area, int x, int y, int w, int h)
{
    if (!hasGuiApplication())
        return;
    const QPixmap& back = background();
    if (back.isNull()) {
        painter->fillRect(x, y, w, h, Qt::black);
        return;
    }
    // The part of the picture an area shows: the panel its bottom rows, the other areas the rows
    // above them. On a window of the handheld's size the target maps onto it one to one.
    const bool isPanel = area == 1;
    const int bandTop = isPanel ? panelOffset_ : 0;
    const int areaRows = panelOffset_ > 0 ? panelOffset_ : back.height(); // before the first window size
    const int bandBottom = isPanel ? back.height() - 1 : areaRows - 1;
    // On a window of another width the playing area's boxes and groove follow the x offset,
    // as the texts they hold do; the panel's buttons stay at the left.
    const int shift = isPanel ? 0 : xOffset_ - xOffsetFor(kScreenWidth[orientation()] * scale_, scale_);
    const QRect source(x - shift, y + bandTop, w, h);
    if (bandBottom < bandTop || source.isEmpty())
        return;
    // Beyond the picture its edge row or column is stretched: the edges are plain gradient.
    const auto segments = [](int first, int last, int low, int high) {
        struct Segment {
            int first, last; // a span of the wanted part, in picture coordinates
            int from, to; // the picture's span drawn there (one edge line, stretched, outside it)
        };
        std::array<Segment, 3> parts { { { first, std::min(last, low - 1), low, low },
            { std::max(first, low), std::min(last, high), 0, 0 },
            { std::max(first, high + 1), last, high, high } } };
        parts[1].from = parts[1].first;
        parts[1].to = parts[1].last;
        return parts;
    };
    const auto columns = segments(source.left(), source.right(), 0, back.width() - 1);
    const auto rows = segments(source.top(), source.bottom(), bandTop, bandBottom);
    for (const auto& column : columns) {
        for (const auto& row : rows) {
            if (column.first > column.last || row.first > row.last)
                continue;
            const QRect target(column.first + shift, row.first - bandTop, column.last - column.first + 1,
                row.last - row.first + 1);
            const QRect from(column.from, row.from, column.to - column.from + 1, row.to - row.from + 1);
            painter->drawPixmap(target, back, from);
        }
    }
}

void DefaultSkin::drawBackground(QPixmap* pixmap, int area)
{
    if (!pixmap || pixmap->isNull())
        return;
    QPainter painter(pixmap);
    drawBackground(&painter, area, 0, 0, pixmap->width(), pixmap->height());
}

QRect DefaultSkin::panelButtonRect(int id) const
{
    if (id < 0 || id >= kPanelButtonCount)
        return QRect();
    const LayoutRect& r = kPanelButtons[orientation()][id];
    return QRect(r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_);
}

QRect DefaultSkin::panelRect(PanelRect index) const
{
    const LayoutRect& r = kPanelRects[orientation()][index];
    return QRect(r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_);
}

QRect DefaultSkin::areaRect(AreaRect index) const
{
    const LayoutRect& r = kAreaRects[orientation()][index];
    const int moveBy = kAreaRectMoved[index] ? xOffset_ : 0;
    return QRect(moveBy + r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_);
}

QFont DefaultSkin::pixelFont(int screenPixels) const
{
    QFont font;
    font.setPixelSize(screenPixels * scale_);
    return font;
}
