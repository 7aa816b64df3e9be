// Drawing a laid-out structured page.
#include "reader/structured/layout/PageDrawing.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/image/PageObjects.h"
#include "reader/structured/layout/ExternalChars.h"
#include "reader/structured/layout/PlacedPage.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/layout/PageRegionBuilder.h"
#include "reader/structured/links/CharIdRoles.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/telop/OverlaySlots.h"
#include "reader/structured/telop/StructuredTelopPainter.h"
#include "reader/structured/trace/PenTrace.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {

constexpr std::uint32_t kPlaceholderGrey = 0x808080;
constexpr std::uint32_t kPlaceholderOutline = 0x000000;

// A decoded picture, or for one that does not decode a grey box of its size with a black outline.
// With `area` only what lies inside it shows (a float cut at the page's edge). An animation starts
// on the page where its first frame is drawn.
void drawPictureAt(PageCanvas& canvas, int x, int y, const DocNode* node, const ObjectImage& picture,
    const QRect* area = nullptr)
{
    const QRect box(x, y, picture.width, picture.height);
    const QRect shown = area ? box.intersected(*area) : box;
    if (isFlipAnimation(node))
        animationObjectPlaced(node, x, y, picture.width, picture.height);
    if (picture.image) {
        // An animation's frame may be of another size than the box laid out for it: it shows
        // inside the box only.
        const QImage& image = picture.image->image;
        const bool sideways = currentImageContext().view.sideways;
        const int w = sideways ? image.height() : image.width();
        const int h = sideways ? image.width() : image.height();
        if (w == picture.width && h == picture.height && shown == box)
            canvas.picture(x, y, w, h, image);
        else if (!shown.isEmpty())
            canvas.clippedPicture(x, y, w, h, image, shown);
        return;
    }
    if (shown != box) {
        if (!shown.isEmpty())
            canvas.box(shown.x(), shown.y(), shown.width(), shown.height(), kPlaceholderGrey);
        return;
    }
    canvas.box(x, y, picture.width, picture.height, kPlaceholderOutline);
    if (picture.width > 2 && picture.height > 2)
        canvas.box(x + 1, y + 1, picture.width - 2, picture.height - 2, kPlaceholderGrey);
}

// A character of the flow: a solid cell when masked; else its glyph, after its link line when it
// has one (under the character in horizontal writing, beside it, away from the ruby, in
// vertical).
void drawChar(const PlacedMark& mark, bool vertical, PageCanvas& canvas)
{
    const int size = mark.h;
    if (mark.masked) {
        canvas.box(mark.x, mark.y, size, size, mark.colour);
        return;
    }
    if (mark.linkLine) {
        if (vertical)
            canvas.box(mark.x, mark.y, 1, size, mark.colour);
        else
            canvas.box(mark.x, mark.y + size - 1, size, 1, mark.colour);
    }
    if (mark.node && mark.node->type == kDocExternalChar) {
        drawExternalChar(canvas, mark.node, mark.x, mark.y, size, vertical, mark.colour, findRegisteredFont);
        return;
    }
    const auto draw = [&](int x, int y) {
        if (mark.w >= size)
            canvas.glyph(x, y, size, mark.unit, mark.colour, mark.bold);
        else if (vertical)
            canvas.narrowGlyph(x, y, size, mark.w, mark.unit, mark.colour, mark.bold, true);
        else
            canvas.narrowGlyph(x, y, mark.w, size, mark.unit, mark.colour, mark.bold, false);
    };
    draw(mark.x, mark.y);
    if (mark.joined)
        draw(mark.x2, mark.y2);
}

// Paints the marks of the page as they are placed.
class PlacedMarkPainter : public PlacedMarkSink {
public:
    PlacedMarkPainter(const PagingState& state, PageCanvas& canvas)
        : canvas_(canvas)
        , vertical_(placedVertically(state))
    {
    }

    void take(const PlacedMark& mark, const PlacedPicture* picture) override
    {
        switch (mark.kind) {
        case PlacedKind::Char:
            drawChar(mark, vertical_, canvas_);
            break;
        case PlacedKind::Glyph:
            canvas_.glyph(mark.x, mark.y, mark.w, mark.unit, mark.colour, mark.bold);
            break;
        case PlacedKind::NarrowGlyph:
            canvas_.narrowGlyph(
                mark.x, mark.y, mark.w, mark.h, mark.unit, mark.colour, mark.bold, mark.turned);
            break;
        case PlacedKind::Box:
            canvas_.box(mark.x, mark.y, mark.w, mark.h, mark.colour);
            break;
        case PlacedKind::Picture:
            if (picture)
                drawPictureAt(canvas_, mark.x, mark.y, mark.node, picture->picture,
                    picture->clipped ? &picture->area : nullptr);
            break;
        case PlacedKind::ObjectPlace:
        case PlacedKind::Telop:
            // Places to tap and telops to scroll: nothing to paint here.
            break;
        }
    }

private:
    PageCanvas& canvas_;
    bool vertical_;
};

// The page's regions become what taps, the pen trace, look-ups by position and the telop slots
// use: the telops of the page before that are gone free their slots.
void showRegions(PageRegions&& regions)
{
    if (!telopPainter())
        setTelopPainter(&structuredTelopPainter());
    overlayMarkAllStale();
    for (const TelopRegion& telop : regions.telops)
        overlayRegister(telop.telop, telop.place);
    overlayPurgeStale();
    showTracePage(std::move(regions.cells));
    showPageObjects(regions.pictures);
    showPageLinks(std::move(regions));
}

bool isVerticalCornerMark(std::uint16_t unit)
{
    return unit == 0x3001 || unit == 0x3002 || unit == 0xFF0C || unit == 0xFF0E;
}

bool isVerticalTurnedMark(std::uint16_t unit)
{
    return (unit >= 0x3008 && unit <= 0x3011) || (unit >= 0x3014 && unit <= 0x301B) || unit == 0x30FC
        || unit == 0xFF08 || unit == 0xFF09 || unit == 0xFF3B || unit == 0xFF3D || unit == 0xFF5B
        || unit == 0xFF5D || unit == 0xFF5E || unit == 0x2014 || unit == 0x2015 || unit == 0x2025
        || unit == 0x2026 || unit == 0x301C || unit == 0xFF0D || unit == 0x2010;
}

// The outline font of the page: the display family when it is an installed one, else the
// default sans-serif family. Taken afresh for every glyph, so that a page looks the same whatever was drawn
// before it (the drawing context keeps the family of earlier pages, and a registered bitmap family
// or the device family names no outline font).
QFont pageFont()
{
    static QString lastFamily;
    static bool installed = false;
    if (engine().fontFamilyName != lastFamily) {
        lastFamily = engine().fontFamilyName;
        installed = QFontDatabase::families().contains(engine().fontFamilyName);
    }
    QFont font = currentDrawContext()->font();
    // Else a sans-serif face: the device family is a gothic one.
    font.setFamily(installed ? engine().fontFamilyName : QStringLiteral("sans-serif"));
    return font;
}

class ContextCanvas : public PageCanvas {
public:
    ContextCanvas(bool landscape, bool vertical)
        : landscape_(landscape)
        , vertical_(vertical)
    {
    }

    void clear(int width, int height) override
    {
        const QRect image = toImage(QRect(0, 0, width, height));
        currentDrawContext()->fillRect(
            image.x(), image.y(), image.width(), image.height(), engine().currentBackgroundColour);
    }

    void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t colour, bool bold) override
    {
        QPainter* painter = currentDrawContext()->painter();
        if (!painter)
            return;
        QFont font = pageFont();
        font.setPixelSize(std::max(size, 1));
        font.setBold(bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(rgbToColor(colour));
        const QRect cell = toImage(QRect(x, y, size, size));
        painter->translate(QRectF(cell).center());
        if (landscape_) {
            // Drawn turned a quarter anticlockwise, so that it stands upright once the page is.
            painter->rotate(-90);
        }
        if (vertical_) {
            // Vertical writing: small marks move to the cell's upper right, brackets and long
            // marks turn a quarter to run along the column.
            if (isVerticalCornerMark(unit))
                painter->translate(size * 0.55, -size * 0.55);
            else if (isVerticalTurnedMark(unit))
                painter->rotate(90);
        }
        painter->drawText(
            QRectF(-size / 2.0, -size / 2.0, size, size), Qt::AlignCenter, QString(QChar(unit)));
        painter->restore();
    }

    void narrowGlyph(
        int x, int y, int w, int h, std::uint16_t unit, std::uint32_t colour, bool bold, bool turned) override
    {
        QPainter* painter = currentDrawContext()->painter();
        if (!painter)
            return;
        const int size = std::max(std::max(w, h), 1);
        QFont font = pageFont();
        font.setPixelSize(size);
        font.setBold(bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(rgbToColor(colour));
        painter->translate(QRectF(toImage(QRect(x, y, w, h))).center());
        if (landscape_)
            painter->rotate(-90);
        if (turned)
            painter->rotate(90);
        painter->drawText(
            QRectF(-size / 2.0, -size / 2.0, size, size), Qt::AlignCenter, QString(QChar(unit)));
        painter->restore();
    }

    void box(int x, int y, int w, int h, std::uint32_t colour) override
    {
        const QRect image = toImage(QRect(x, y, w, h));
        currentDrawContext()->fillRect(image.x(), image.y(), image.width(), image.height(), colour);
    }

    void picture(int x, int y, int w, int h, const QImage& image) override
    {
        QPainter* painter = currentDrawContext()->painter();
        if (!painter)
            return;
        const QRect target = toImage(QRect(x, y, w, h));
        painter->drawImage(target.topLeft(), image);
    }

    void clippedPicture(int x, int y, int w, int h, const QImage& image, const QRect& clip) override
    {
        QPainter* painter = currentDrawContext()->painter();
        if (!painter)
            return;
        painter->save();
        painter->setClipRect(toImage(clip), Qt::IntersectClip);
        painter->drawImage(toImage(QRect(x, y, w, h)).topLeft(), image);
        painter->restore();
    }

private:
    // The upright page's rectangle in the page image: a quarter turn anticlockwise in the
    // landscape holdings.
    QRect toImage(const QRect& r) const
    {
        if (!landscape_)
            return r;
        return QRect(r.y(), engine().viewHeight - r.x() - r.width(), r.height(), r.width());
    }

    bool landscape_;
    bool vertical_;
};

} // namespace

LinkLooks bookLinkLooks()
{
    LinkLooks looks;
    looks.colourLinks = engine().theSettings != nullptr;
    if (engine().theSettings) {
        looks.linkColour
            = textColourTable[std::min<int>(engine().theSettings->linkColour, kTextColourCount - 1)];
        looks.linkLines = engine().theSettings->linkUnderlineOff == 0;
    }
    return looks;
}

void drawPageOn(const PagingState& state, PageCanvas& canvas)
{
    const PagingGeometry& g = state.geometry;
    canvas.clear(g.viewWidth, g.viewHeight);
    const BookCharIdRoles roles(
        engine().theSettings ? static_cast<std::uint32_t>(engine().theSettings->textColour) & 0xFFFFFFu : 0);
    PageRegions regions;
    PlacedMarkPainter painter(state, canvas);
    PageRegionBuilder builder(state, roles, bookLinkLooks(), regions, &painter);
    beginPageAnimations();
    placePage(state, builder);
    endPageAnimations();
    showRegions(std::move(regions));
}

std::unique_ptr<PageCanvas> contextCanvasFor(const PagingGeometry& geometry)
{
    return std::make_unique<ContextCanvas>(
        geometry.landscape, geometry.layoutMode == 0 || geometry.layoutMode == 2);
}

void drawStructuredPage(const PagingState& state)
{
    currentDrawContext()->begin();
    ContextCanvas canvas(
        state.geometry.landscape, state.geometry.layoutMode == 0 || state.geometry.layoutMode == 2);
    drawPageOn(state, canvas);
    currentDrawContext()->end(true);
}
