// skin-pics OUTDIR: draws the default skin's pictures (backgrounds, buttons, digit sheets, marks)
// as PNG files OUTDIR/scale1/tunedeck/*.png and OUTDIR/scale2/tunedeck/*.png, each drawn in
// screen units and multiplied by the scale. Cells and the background's boxes come from the
// skin's own layout tables. Exits 1 when a file cannot be written.
#include "plugins/defaultskin/SkinLayout.h"
#include "platform/LocalFiles.h"
#include "platform/PngFile.h"
#include "platform/OffscreenFallback.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <optional>
#include <functional>

using namespace skinlayout;

namespace {

const toolargs::Usage kUsage { "skin-pics", "usage: skin-pics OUTDIR\n",
    "Draws the default skin's pictures as PNG files OUTDIR/scale1/tunedeck/*.png and\n"
    "OUTDIR/scale2/tunedeck/*.png.\n"
    "Exit status: 0 drawn, 1 a file could not be written, 2 bad arguments.\n" };

// The ink and glass belong to the display: the digits and the play triangle of the state mark are
// drawn in ink, the boxes behind them are filled with glass. `kIcon` colours the signs on the
// buttons, `kNextInk` only the next-tune marker.
const QColor kLcdInk(136, 214, 60);
const QColor kLcdGlass(10, 22, 12);
const QColor kIcon(232, 240, 255);
const QColor kNextInk(152, 200, 248);

QRectF unitRect(const LayoutRect& r)
{
    return QRectF(r.x, r.y, r.w, r.h);
}

// 5 x 7 dot glyphs of the digit sheets: 0-9, "/", ":".
const char* const kDotGlyphs[kDigitCells][7] = {
    { " ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### " },
    { "  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### " },
    { " ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####" },
    { "#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### " },
    { "   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # " },
    { "#####", "#    ", "#### ", "    #", "    #", "#   #", " ### " },
    { "  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### " },
    { "#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   " },
    { " ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### " },
    { " ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  " },
    { "    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    " },
    { "     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     " },
};

// A digit sheet: twelve cells side by side, the glyph's dots `dot` units square, placed at `at`
// inside each cell.
void digitSheet(QPainter& p, int cellWidth, qreal dot, QPointF at)
{
    // Dots are whole pixels at every scale: crisp, and every lit pixel fully opaque.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The small sheet passes a dot of 1, so a glyph is 5 by 7 units and, placed at y 1.5, ends at
    // 8.5. The large sheet passes 1.8, which makes it 9 by 12.6, from y 0.7 to 13.3. Antialiasing
    // stays off afterwards; that reaches no other picture, since main gives each sheet a painter
    // of its own.
    for (int cell = 0; cell < kDigitCells; ++cell) {
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (kDotGlyphs[cell][row][column] == '#')
                    p.fillRect(QRectF(cell * cellWidth + at.x() + column * dot, at.y() + row * dot, dot, dot),
                        kLcdInk);
    }
}

// A raised button face filling `r`.
void buttonFace(QPainter& p, const QRectF& r)
{
    // The gradient runs over `r` itself, not over the image, so each row of a sheet with several
    // faces gets the full light-to-dark shade.
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(92, 104, 128));
    shade.setColorAt(1, QColor(38, 44, 58));
    p.setPen(QPen(QColor(130, 142, 168), 0.8));
    p.setBrush(shade);
    // The 0.8 pen reaches 0.4 to each side of its path. The inset of 0.5 therefore keeps the rim
    // inside `r`; without it the rim would spill into the neighbouring row or column of the sheet.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// Leaves the painter without a pen and with `colour` as its brush. loopArrow and shuffleArrows
// therefore set their own pen and draw their strokes before their arrowheads.
void polygon(QPainter& p, const QColor& colour, std::initializer_list<QPointF> points)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF(QVector<QPointF>(points)));
}

// `x`, `y`, `w` and `h` give the box around the triangle: the upright side lies on the left edge,
// the tip halfway down the right one. 14, 4, 9, 10 gives the corners (14,4), (23,9) and (14,14).
void triangleRight(QPainter& p, const QColor& colour, qreal x, qreal y, qreal w, qreal h)
{
    polygon(p, colour, { QPointF(x, y), QPointF(x + w, y + h / 2), QPointF(x, y + h) });
}

void triangleLeft(QPainter& p, const QColor& colour, qreal x, qreal y, qreal w, qreal h)
{
    polygon(p, colour, { QPointF(x + w, y), QPointF(x, y + h / 2), QPointF(x + w, y + h) });
}

void loopArrow(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kIcon, 1.2));
    // buttonFace leaves its gradient as the brush, which would fill the loop.
    p.setBrush(Qt::NoBrush);
    // Corner radii of half the height turn the two ends into half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The head is 3.6 high and starts 1.8 above the loop's top edge, so that edge runs through its
    // middle.
    triangleRight(p, kIcon, r.center().x() - 1, r.top() - 1.8, 3, 3.6);
}

// Two crossing strokes in a box 8 wide and 6 high, with `x`, `y` as its top left corner. The heads
// start at x + 7 and are centred on the stroke ends at y and y + 6, which makes the whole mark 10
// units wide.
void shuffleArrows(QPainter& p, qreal x, qreal y)
{
    p.setPen(QPen(kIcon, 1.2));
    p.drawLine(QPointF(x, y), QPointF(x + 8, y + 6));
    p.drawLine(QPointF(x, y + 6), QPointF(x + 8, y));
    triangleRight(p, kIcon, x + 7, y - 1.5, 3, 3);
    triangleRight(p, kIcon, x + 7, y + 4.5, 3, 3);
}

// Text drawn in device pixels, so that its glyphs are hinted for the scale; `r` and `pixelSize`
// are in screen units.
void label(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, qreal pixelSize)
{
    // Only the horizontal scale is read, and the transform is then reset. This holds as long as
    // the painter carries nothing but one even scale from the origin, as main sets it; a shift or
    // rotation would be lost here.
    const qreal scale = p.worldTransform().m11();
    QFont font = p.font();
    font.setBold(true);
    // A size of 8 becomes 16 pixels at scale 2. Qt does not accept a pixel size of zero or less,
    // hence the floor of 1.
    font.setPixelSize(qMax(1, qRound(pixelSize * scale)));
    p.save();
    p.resetTransform();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(
        QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale), Qt::AlignCenter, text);
    p.restore();
}

// The play-order marks, one row per mode: normal, repeat all, repeat one, random, random with
// repeat, play one, Smartplay.
void playOrderMark(QPainter& p, int mode, qreal y)
{
    // The same table entry from which sheets() takes the row height of this picture. If the two
    // differed, the faces would no longer fill their rows.
    const LayoutRect cell = kPanelButtons[Landscape][6];
    const QRectF face(0, y, cell.w, cell.h);
    buttonFace(p, face);
    const qreal cy = y + cell.h / 2.0;
    // Must follow buttonFace, which leaves the rim's colour as the pen.
    p.setPen(QPen(kIcon, 1.2));
    switch (mode) {
    case 0:
        p.drawLine(QPointF(8, cy), QPointF(19, cy));
        triangleRight(p, kIcon, 18, cy - 2.5, 4, 5);
        p.drawLine(QPointF(23.5, cy - 3), QPointF(23.5, cy + 3));
        break;
    case 1:
        loopArrow(p, QRectF(9, cy - 2.5, 12, 5));
        break;
    case 2:
        // Drawn 4 units further left than in the repeat-all mark: the loop ends at 17 and leaves
        // room for the "1" from 18 on.
        loopArrow(p, QRectF(5, cy - 2.5, 12, 5));
        label(p, QRectF(18, y, 10, cell.h), QStringLiteral("1"), kIcon, 8);
        break;
    case 3:
        shuffleArrows(p, 10, cy - 3);
        break;
    case 4:
        shuffleArrows(p, 4, cy - 3);
        loopArrow(p, QRectF(18, cy - 2, 7, 4));
        break;
    case 5:
        p.drawLine(QPointF(5, cy), QPointF(14, cy));
        triangleRight(p, kIcon, 13, cy - 2.5, 4, 5);
        label(p, QRectF(17, y, 9, cell.h), QStringLiteral("1"), kIcon, 8);
        break;
    default: {
        // Smartplay: a four-pointed spark.
        const QPointF c(15, cy);
        // Tips and inner corners alternate clockwise from the top. The inner corners lie only 1.3
        // from the centre on both axes, which gives the spark its thin arms.
        polygon(p, QColor(255, 214, 90),
            { c + QPointF(0, -4.5), c + QPointF(1.3, -1.3), c + QPointF(5.5, 0), c + QPointF(1.3, 1.3),
                c + QPointF(0, 4.5), c + QPointF(-1.3, 1.3), c + QPointF(-5.5, 0), c + QPointF(-1.3, -1.3) });
        break;
    }
    }
}

// The star fits the shorter side of `r` and is centred in it.
void star(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge)
{
    QPainterPath path;
    const QPointF c = r.center();
    const qreal outer = qMin(r.width(), r.height()) / 2;
    // Ten corners, 36 degrees apart, alternate between the tips on the outer radius and the
    // notches at 0.45 of it. The start at -90 degrees puts the first tip straight up.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? outer * 0.45 : outer;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    // Joins the last notch to the first tip; without it the edge line would have a gap there.
    path.closeSubpath();
    p.setPen(QPen(edge, 0.8));
    p.setBrush(fill);
    p.drawPath(path);
}

// The background of one orientation: the playing area above, the control panel in the bottom
// kPanelHeight rows. The boxes and grooves lie where the skin draws with the handheld's x offset.
void background(QPainter& p, Orientation o)
{
    const int w = kScreenWidth[o];
    const int h = kScreenHeight[o];
    const int panelTop = h - kPanelHeight;
    QLinearGradient sky(0, 0, 0, panelTop);
    sky.setColorAt(0, QColor(16, 24, 44));
    sky.setColorAt(1, QColor(30, 40, 66));
    p.fillRect(QRectF(0, 0, w, panelTop), sky);

    const int xOffset = xOffsetFor(w, 1);
    // Only the areas flagged in `kAreaRectMoved` take the x offset; the others stay where the
    // table puts them.
    const auto moved = [&](AreaRect index) {
        QRectF r = unitRect(kAreaRects[o][index]);
        return kAreaRectMoved[index] ? r.translated(xOffset, 0) : r;
    };
    // Tune number box.
    p.setPen(QPen(QColor(60, 76, 110), 1));
    p.setBrush(kLcdGlass);
    p.drawRoundedRect(moved(AreaTuneIndex).adjusted(-1.5, 0.5, -1.5, -0.5), 2, 2);
    // Progress groove, centred in the knob's height.
    const QRectF bar = moved(AreaProgress);
    // Half the knob's height less half of the 3-unit groove puts both centres on one line.
    const qreal grooveY = bar.top() + kKnobHeight / 2.0 - 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(8, 12, 22));
    p.drawRoundedRect(QRectF(bar.left(), grooveY, bar.width(), 3), 1.5, 1.5);
    p.setBrush(QColor(70, 90, 130));
    // A thin light edge below the groove, 1 unit shorter at each end to stay clear of the round
    // corners.
    p.drawRect(QRectF(bar.left() + 1, grooveY + 3, bar.width() - 2, 0.6));
    // A hairline under the title.
    const QRectF title = moved(AreaTitle);
    // Starts 8 units inside the title's left edge and, being 12 shorter than the title, ends 4
    // before its right edge.
    p.fillRect(QRectF(title.left() + 8, title.bottom() - 0.6, title.width() - 12, 0.6), QColor(60, 76, 110));

    // The panel plate.
    QLinearGradient plate(0, panelTop, 0, h);
    plate.setColorAt(0, QColor(50, 54, 62));
    plate.setColorAt(1, QColor(18, 20, 24));
    p.fillRect(QRectF(0, panelTop, w, kPanelHeight), plate);
    p.fillRect(QRectF(0, panelTop, w, 1), QColor(110, 118, 134));
    p.setPen(QPen(QColor(80, 88, 104), 1));
    p.setBrush(kLcdGlass);
    // The panel's rectangles count from the top of the panel, hence the shift by `panelTop`. Each
    // frame lies 1.5 outside its rectangle, so its 1-unit line covers 1 to 2 units out and leaves
    // the rectangle itself free.
    for (const LayoutRect& r :
        { kPanelRects[o][PanelTicker], kPanelRects[o][PanelPlayTime], kPanelRects[o][PanelPlayState] })
        p.drawRoundedRect(unitRect(r).translated(0, panelTop).adjusted(-1.5, -1.5, 1.5, 1.5), 2, 2);
    p.setBrush(Qt::black);
    p.drawRect(unitRect(kPanelRects[o][PanelVolume]).translated(0, panelTop).adjusted(-1.5, -1.5, 1.5, 1.5));
}

// One picture to write: `picture` picks its file name in `kPictureNames`, the size covers all rows
// and columns of the sheet, and `draw` paints in unscaled units on a painter that main has already
// scaled.
struct Sheet {
    Picture picture;
    int width, height; // screen units at scale 1
    std::function<void(QPainter&)> draw;
};

QVector<Sheet> sheets()
{
    // The cell sizes of the buttons come from the landscape table alone. The drawing functions
    // below capture them by value, because they run after this function has returned.
    const LayoutRect play = kPanelButtons[Landscape][0];
    const LayoutRect wind = kPanelButtons[Landscape][1];
    const LayoutRect volume = kPanelButtons[Landscape][2];
    const LayoutRect order = kPanelButtons[Landscape][6];
    const LayoutRect off = kPanelButtons[Landscape][7];
    const LayoutRect state = kPanelRects[Landscape][PanelPlayState];
    return {
        { PicBackLandscape, kScreenWidth[Landscape], kScreenHeight[Landscape],
            [](QPainter& p) { background(p, Landscape); } },
        { PicBackPortrait, kScreenWidth[Portrait], kScreenHeight[Portrait],
            [](QPainter& p) { background(p, Portrait); } },
        { PicSmallDigits, kSmallDigitWidth * kDigitCells, kSmallDigitHeight,
            [](QPainter& p) { digitSheet(p, kSmallDigitWidth, 1, QPointF(0, 1.5)); } },
        { PicLargeDigits, kLargeDigitWidth * kDigitCells, kLargeDigitHeight,
            [](QPainter& p) { digitSheet(p, kLargeDigitWidth, 1.8, QPointF(0.5, 0.7)); } },
        { PicPlay, play.w, play.h * 2,
            [play](QPainter& p) {
                // Row 0 offers play, row 1 (shown while playing) offers pause.
                buttonFace(p, QRectF(0, 0, play.w, play.h));
                triangleRight(p, kIcon, 14, 4, 9, 10);
                buttonFace(p, QRectF(0, play.h, play.w, play.h));
                // Two bars 3 wide with a gap of 4 span 13 to 23, at the same height within the row
                // as the play triangle.
                p.fillRect(QRectF(13, play.h + 4, 3, 10), kIcon);
                p.fillRect(QRectF(20, play.h + 4, 3, 10), kIcon);
            } },
        { PicKnob, kKnobWidth, kKnobHeight,
            [](QPainter& p) {
                p.setPen(QPen(QColor(40, 50, 70), 0.8));
                p.setBrush(QColor(236, 242, 255));
                // The path is inset by half the pen on the left and right, so the rim just touches
                // the sides. Above and below, 3 units stay transparent.
                p.drawRoundedRect(QRectF(0.4, 3.4, kKnobWidth - 0.8, kKnobHeight - 6.8), 1.2, 1.2);
            } },
        { PicSkipWind, wind.w, wind.h * 3,
            [wind](QPainter& p) {
                // Row 0 previous, row 1 stop, row 2 next.
                for (int row = 0; row < 3; ++row)
                    buttonFace(p, QRectF(0, row * wind.h, wind.w, wind.h));
                const qreal h = wind.h;
                // Previous and next mirror each other about x = 12: the bar covers 5 to 6.6 here
                // and 17.4 to 19 there. Bar and triangle overlap by 0.1, so no seam shows between
                // them.
                p.fillRect(QRectF(5, 4, 1.6, 7), kIcon);
                triangleLeft(p, kIcon, 6.5, 4, 6, 7);
                triangleLeft(p, kIcon, 12.5, 4, 6, 7);
                p.fillRect(QRectF(8.5, h + 4, 7, 7), kIcon);
                triangleRight(p, kIcon, 5.5, 2 * h + 4, 6, 7);
                triangleRight(p, kIcon, 11.5, 2 * h + 4, 6, 7);
                p.fillRect(QRectF(17.4, 2 * h + 4, 1.6, 7), kIcon);
            } },
        { PicPlayOrder, order.w, order.h * kPlayOrderModes,
            [order](QPainter& p) {
                for (int mode = 0; mode < kPlayOrderModes; ++mode)
                    playOrderMark(p, mode, mode * order.h);
            } },
        { PicVolume, volume.w * 2, volume.h,
            [volume](QPainter& p) {
                // Column 0 lowers, column 1 raises.
                buttonFace(p, QRectF(0, 0, volume.w, volume.h));
                buttonFace(p, QRectF(volume.w, 0, volume.w, volume.h));
                p.fillRect(QRectF(1.5, 6.8, 5, 1.4), kIcon);
                p.fillRect(QRectF(volume.w + 1.5, 6.8, 5, 1.4), kIcon);
                // Crosses the bar of the plus at its middle: both are centred on x = 4 within the
                // column and on y = 7.5.
                p.fillRect(QRectF(volume.w + 3.3, 5, 1.4, 5), kIcon);
            } },
        { PicPlayState, state.w, state.h * 2,
            [state](QPainter& p) {
                // No face is drawn here, so the panel's glass shows through around the mark. Both
                // rows span x 2 to 9.
                triangleRight(p, kLcdInk, 2, 1.5, 7, 8);
                p.fillRect(QRectF(2, state.h + 1.5, 2.5, 8), QColor(255, 190, 60));
                p.fillRect(QRectF(6.5, state.h + 1.5, 2.5, 8), QColor(255, 190, 60));
            } },
        { PicDisplayOff, off.w, off.h,
            [off](QPainter& p) {
                buttonFace(p, QRectF(0, 0, off.w, off.h));
                label(p, QRectF(0, 0, off.w, off.h), QStringLiteral("OFF"), kIcon, 8);
            } },
        { PicRate, kRateMarkWidth, kRateMarkHeight,
            [](QPainter& p) {
                star(p, QRectF(0, 1.5, kRateMarkWidth, kRateMarkWidth), QColor(255, 204, 48),
                    QColor(255, 236, 150));
            } },
        { PicNoRate, kRateMarkWidth, kRateMarkHeight,
            [](QPainter& p) {
                // Same shape and place as the lit star, so that only the colours differ between
                // the two.
                star(p, QRectF(0, 1.5, kRateMarkWidth, kRateMarkWidth), QColor(44, 52, 72),
                    QColor(110, 120, 140));
            } },
        { PicNextMarker, kNextMarkerWidth, kNextMarkerHeight,
            [](QPainter& p) { triangleRight(p, kNextInk, 1, 2, 5, 7); } },
        { PicNextLabel, kNextLabelWidth, kNextLabelHeight,
            [](QPainter& p) {
                p.fillRect(QRectF(0, 4.5, 3, 1.2), QColor(120, 150, 190));
                label(p, QRectF(4, 0, kNextLabelWidth - 4, kNextLabelHeight), QStringLiteral("NEXT TUNES"),
                    QColor(120, 150, 190), 8);
            } },
    };
}

// The picture written as PNG in one replacement: a failure leaves an older file as it was.
bool savePng(const QImage& image, const QString& path)
{
    QString error;
    if (platform::replaceFileWithPng(path, image, &error))
        return true;
    std::fprintf(stderr, "skin-pics: cannot write %s\n", platform::encodeFileName(error).constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    // Handled before any GUI object exists: when the parser has already settled the run, its exit
    // status is returned at once.
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, {}, argc, argv, kUsage))
        return *done;
    if (arguments.positionalArguments().size() != 1)
        return toolargs::refuse(kUsage);
    const QString outDir = arguments.positionalArguments().first();
    platform::guardToolOutputs();
    // Has to come before QGuiApplication, which picks its platform plugin as it is constructed.
    platform::useOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    for (int scale = 1; scale <= 2; ++scale) {
        for (const Sheet& sheet : sheets()) {
            QImage image(sheet.width * scale, sheet.height * scale, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, and most sheets do not cover their whole area.
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is saved.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                sheet.draw(painter);
            }
            const QString path = QStringLiteral("%1/scale%2/%3.png")
                                     .arg(outDir)
                                     .arg(scale)
                                     .arg(QLatin1String(kPictureNames[sheet.picture]));
            // Drops the last part of the path: a/scale1/tunedeck/b.png gives the folder
            // a/scale1/tunedeck.
            platform::makeFolders(path.section(QLatin1Char('/'), 0, -2));
            // The first failure ends the run; pictures written before it stay.
            if (!savePng(image, path))
                return 1;
        }
    }
    return 0;
}
