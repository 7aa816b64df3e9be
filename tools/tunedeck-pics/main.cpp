// tunedeck-pics OUTDIR: draws the player's tool-bar and menu pictures as 24x24 PNG files under
// OUTDIR (play.png, help_icon.png, the browser bar's folderup, edit and mytavrin, tunedeck/*.png,
// reelview/*.png). Simple shapes in two colours, readable at the handheld's size. Also the two
// 240x180 effect pictures tunedeck/default_effect.png and tunedeck/no_effect.png. Exits 1 when a
// file cannot be written.
#include "platform/LocalFiles.h"
#include "platform/PngFile.h"
#include "platform/OffscreenFallback.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// Draws a fixed table of small pictures and two larger effect pictures with QPainter and saves
// each as a PNG file. The table in main() pairs a relative file name with a drawing function, and
// the helpers above it draw the shapes that several pictures share. Every picture gets its own
// image and painter, so pen, brush and transform never carry over from one to the next, but within
// one picture they do. The first file that cannot be saved ends the run with status 1, and the
// pictures after it are not drawn.
const toolargs::Usage kUsage { "tunedeck-pics", "usage: tunedeck-pics OUTDIR\n",
    "Draws the player's tool-bar and menu pictures as PNG files under OUTDIR.\n"
    "Exit status: 0 drawn, 1 a file could not be written, 2 bad arguments.\n" };

// The shapes are literal coordinates on this 24 x 24 grid. A different kSize would change the
// canvas but not scale them; only the text box of help_icon follows it.
constexpr int kSize = 24;
const QColor kInk(0x20, 0x48, 0x90);
const QColor kAccent(0xd0, 0x40, 0x30);
const QColor kGrey(0x90, 0x90, 0x90);

// Both outlines start at the tip and run round seven points. The downward one is the upward one
// mirrored by y -> 24 - y: 3 becomes 21 and 13 becomes 11. fillPath() uses neither the painter's
// pen nor its brush.
void arrow(QPainter& p, bool up, const QColor& colour)
{
    QPainterPath path;
    if (up) {
        path.moveTo(12, 3);
        path.lineTo(21, 13);
        path.lineTo(15, 13);
        path.lineTo(15, 21);
        path.lineTo(9, 21);
        path.lineTo(9, 13);
        path.lineTo(3, 13);
    } else {
        path.moveTo(12, 21);
        path.lineTo(21, 11);
        path.lineTo(15, 11);
        path.lineTo(15, 3);
        path.lineTo(9, 3);
        path.lineTo(9, 11);
        path.lineTo(3, 11);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

// The lines stop at x 14 and y 15, which leaves the lower right corner to sign().
void listLines(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    for (int y : { 5, 10, 15 })
        p.drawLine(3, y, 14, y);
}

// Centred on (17, 18): the bar runs from x 13 to 21 and the upright from y 14 to 22. The minus is
// the accent colour, the plus the ink. Called after the base shape, so that it lies on top.
void sign(QPainter& p, bool plus)
{
    p.setPen(QPen(plus ? kInk : kAccent, 3));
    p.drawLine(13, 18, 21, 18);
    if (plus)
        p.drawLine(17, 14, 17, 22);
}

// The right head sits 2 higher than the left and the beam rises by the same 2, so both stems are
// 12 long (17 to 5 and 15 to 3). Pen and brush are left set to the colour.
void note(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2));
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 15, 6, 5));
    p.drawEllipse(QRectF(14, 13, 6, 5));
    p.drawLine(9, 17, 9, 5);
    p.drawLine(19, 15, 19, 3);
    p.drawLine(9, 5, 19, 3);
}

// Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
// cover 30 to 180 and 210 to 360 degrees, and the heads sit where each arc starts, at 30 and 210.
// The second head is the first turned by half a turn about (12, 12).
void circularArrows(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({ QPointF(18, 2), QPointF(22, 9), QPointF(15, 9) }));
    p.drawPolygon(QPolygonF({ QPointF(6, 22), QPointF(2, 15), QPointF(9, 15) }));
}

// The name is the path below OUTDIR without ".png" and may include a folder. Only the pointer is
// kept, so it has to be a string that lasts, such as a literal.
struct Picture {
    const char* name;
    std::function<void(QPainter&)> draw;
};

// The picture written as PNG in one replacement: a failure leaves an older file as it was.
bool savePng(const QImage& image, const QString& path)
{
    QString error;
    if (platform::replaceFileWithPng(path, image, &error))
        return true;
    std::fprintf(stderr, "tunedeck-pics: cannot write %s\n", platform::encodeFileName(error).constData());
    return false;
}

// The playing view's two built-in effect pictures, 240 x 180: a note on a dark ground for a tune
// without pictures of its own, and the same note struck through for the effect display switched
// off. The view scales them to its effect area.
bool drawEffectPictures(const QString& outDir)
{
    for (const bool isOff : { false, true }) {
        // A new QImage holds undefined pixels; the gradient fill below covers all of them.
        QImage image(240, 180, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient ground(0, 0, 0, 180);
            ground.setColorAt(0, isOff ? QColor(0x40, 0x40, 0x40) : QColor(0x10, 0x28, 0x58));
            ground.setColorAt(1, isOff ? QColor(0x18, 0x18, 0x18) : QColor(0x04, 0x0c, 0x20));
            // Filled before the transform is set, because image.rect() is in pixels.
            p.fillRect(image.rect(), ground);
            // Maps the 24 x 24 grid to a centred 120 x 120 square: (240 - 120) / 2 = 60 and (180 -
            // 120) / 2 = 30. Grid point (4, 15) lands on (80, 105). Scaling first would multiply
            // the offset by 5 as well. Pen widths grow too, so the strike of 2.5 becomes 12.5
            // pixels.
            p.translate(60, 30);
            p.scale(5, 5);
            note(p, isOff ? kGrey : QColor(0xd8, 0xe4, 0xf8));
            if (isOff) {
                p.setPen(QPen(kAccent, 2.5));
                p.drawLine(QPointF(1, 23), QPointF(23, 1));
            }
        }
        const QString path = outDir
            + (isOff ? QStringLiteral("/tunedeck/no_effect.png")
                     : QStringLiteral("/tunedeck/default_effect.png"));
        platform::makeFolders(outDir + QStringLiteral("/tunedeck"));
        if (!savePng(image, path))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, {}, argc, argv, kUsage))
        return *done;
    if (arguments.positionalArguments().size() != 1)
        return toolargs::refuse(kUsage);
    const QString outDir = arguments.positionalArguments().first();
    platform::guardToolOutputs();
    // Has to come before the QGuiApplication, which chooses its platform plug-in when it is
    // constructed.
    platform::useOffscreenWithoutDisplay();
    // Needed although no window opens: the "?" of help_icon is drawn with a font, and Qt's fonts
    // need a QGuiApplication.
    QGuiApplication app(argc, argv);
    const Picture pictures[] = {
        { "play",
            [](QPainter& p) {
                p.setBrush(kInk);
                p.setPen(Qt::NoPen);
                p.drawPolygon(QPolygonF({ QPointF(6, 3), QPointF(20, 12), QPointF(6, 21) }));
            } },
        { "TuneDeck",
            [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xd8, 0xe4, 0xf8));
                p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
                // note() sets its own pen, so the NoPen used for the background does not hide its
                // stems.
                note(p, kInk);
            } },
        { "help_icon",
            [](QPainter& p) {
                p.setPen(QPen(kInk, 2));
                p.drawEllipse(QRectF(2, 2, 20, 20));
                QFont font = p.font();
                // A size in pixels keeps the sign's height independent of the screen's resolution.
                font.setPixelSize(15);
                font.setBold(true);
                p.setFont(font);
                p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("?"));
            } },
        { "tunedeck/need_update_library", [](QPainter& p) { circularArrows(p, kAccent); } },
        { "tunedeck/no_need_update_library", [](QPainter& p) { circularArrows(p, kGrey); } },
        { "tunedeck/allsongs",
            [](QPainter& p) {
                note(p, kInk);
                sign(p, true);
            } },
        { "tunedeck/change_view",
            [](QPainter& p) {
                p.setPen(QPen(kInk, 2));
                p.drawRect(QRectF(2, 4, 12, 10));
                // The second rectangle is filled so that it hides the corner of the first where
                // they overlap, from (10, 10) to (14, 14).
                p.setBrush(QColor(0xd8, 0xe4, 0xf8));
                p.drawRect(QRectF(10, 10, 12, 10));
            } },
        { "reelview/add_to_playlist",
            [](QPainter& p) {
                listLines(p);
                sign(p, true);
            } },
        { "reelview/remove_from_playlist",
            [](QPainter& p) {
                listLines(p);
                sign(p, false);
            } },
        // The browser's bar: the folder-up button, its playlist-rename face, and the entry of
        // the list of storage roots.
        { "folderup",
            [](QPainter& p) {
                p.setPen(QPen(kInk, 1.5));
                p.setBrush(QColor(0xf0, 0xd8, 0x80));
                p.drawPolygon(QPolygonF({ QPointF(2, 8), QPointF(8, 8), QPointF(10, 10), QPointF(22, 10),
                    QPointF(22, 21), QPointF(2, 21) }));
                // Drawn after the folder, because the shaft starts inside it at y 19 and comes out
                // above its top edge.
                p.setPen(QPen(kInk, 2));
                p.drawLine(QPointF(12, 19), QPointF(12, 3));
                p.drawLine(QPointF(12, 3), QPointF(8, 7));
                p.drawLine(QPointF(12, 3), QPointF(16, 7));
            } },
        { "edit",
            [](QPainter& p) {
                p.setPen(QPen(kInk, 1.5));
                p.setBrush(QColor(0xf0, 0xd8, 0x80));
                p.drawPolygon(QPolygonF({ QPointF(16, 3), QPointF(21, 8), QPointF(9, 20), QPointF(4, 15) }));
                p.setBrush(kInk);
                // Shares the edge from (4, 15) to (9, 20) with the body, so the two join without a
                // gap.
                p.drawPolygon(QPolygonF({ QPointF(4, 15), QPointF(9, 20), QPointF(2, 22) }));
            } },
        { "mytavrin",
            [](QPainter& p) {
                p.setPen(QPen(kInk, 1.5));
                p.setBrush(QColor(0xd8, 0xe4, 0xf8));
                p.drawRoundedRect(QRectF(3, 2, 18, 20), 3, 3);
                // Drawn from back to front: only the brush changes, and the pen set above outlines
                // all three shapes.
                p.setBrush(Qt::white);
                p.drawRect(QRectF(6, 5, 12, 9));
                p.setBrush(kInk);
                p.drawEllipse(QRectF(10, 16, 4, 4));
            } },
        { "reelview/up", [](QPainter& p) { arrow(p, true, kInk); } },
        { "reelview/down", [](QPainter& p) { arrow(p, false, kInk); } },
    };
    for (const Picture& picture : pictures) {
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        // Clears the undefined pixels of the new image and leaves the ground around the shape
        // see-through.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            picture.draw(painter);
        }
        const QString path = outDir + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral(".png");
        // Drops the part after the last slash: "out/reelview/up.png" gives "out/reelview", and
        // "out/play.png" gives "out".
        platform::makeFolders(path.section(QLatin1Char('/'), 0, -2));
        if (!savePng(image, path))
            return 1;
    }
    // Reached only when the whole table has been saved.
    return drawEffectPictures(outDir) ? 0 : 1;
}
