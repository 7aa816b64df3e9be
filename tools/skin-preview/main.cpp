// skin-preview OUTDIR: draws the default skin's playing screen (playing area above the control
// panel) and its full-screen view for a sample tune at 320x240, 240x320, 640x480 and 480x640,
// with and without the effect image, into OUTDIR/skin-<w>x<h>[-effect].png and
// OUTDIR/skin-<w>x<h>-full.png, to be looked at. Exits 1 when a file cannot be written.
#include "plugins/api/MediaInfo.h"
#include "plugins/defaultskin/DefaultSkin.h"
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
#include <QPixmap>
#include <QRegion>

#include <cstdio>
#include <optional>

namespace {

// Every combination of window size and effect setting gets a new skin, which is told its mode and
// window before its scale is read and its parts are drawn. One pixmap takes the playing area
// (index 0), another the control panel (index 1), and the two are pasted one above the other into
// the image that is saved. The sample tune is set up once and shared by all the pictures. The
// first save that fails ends the run, and the pictures written before it stay.
const toolargs::Usage kUsage { "skin-preview", "usage: skin-preview OUTDIR\n",
    "Draws the default skin's playing screen and full-screen view at the handheld's sizes, with\n"
    "and without the effect picture, as PNG files OUTDIR/skin-<w>x<h>[-effect|-full].png.\n"
    "Exit status: 0 drawn, 1 a file could not be written, 2 bad arguments.\n" };

// A sample effect picture: a sunset of bands with a disc, 160 x 120.
QImage samplePicture()
{
    // A new QImage holds undefined pixels; the gradient fill covers the whole rectangle, so none
    // of them remain.
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(40, 60, 140));
    sky.setColorAt(0.7, QColor(240, 140, 80));
    sky.setColorAt(1, QColor(60, 30, 40));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 220, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(80, 84), 22, 22);
    // Drawn after the disc, which reaches from y 62 to y 106 (84 ± 22), so the band from y 90 down
    // hides its lower part and makes the horizon.
    p.fillRect(QRect(0, 90, 160, 30), QColor(30, 24, 40));
    return image;
}

// The picture written as PNG in one replacement: a failure leaves an older file as it was.
bool save(const QImage& image, const QString& path)
{
    QString error;
    if (platform::replaceFileWithPng(path, image, &error))
        return true;
    // The error text may hold the path in decoded form; encodeFileName gives back the bytes of a
    // name that is not UTF-8.
    std::fprintf(stderr, "skin-preview: cannot write %s\n", platform::encodeFileName(error).constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    // The test is on the optional, not on its number: help gives a set value of 0 and must end the
    // tool too.
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, {}, argc, argv, kUsage))
        return *done;
    if (arguments.positionalArguments().size() != 1)
        return toolargs::refuse(kUsage);
    const QString outDir = arguments.positionalArguments().first();
    platform::guardToolOutputs();
    // Has to come before QGuiApplication is constructed, because Qt chooses its platform plugin
    // there.
    platform::useOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    platform::makeFolders(outDir);
    const QImage picture = samplePicture();
    MediaInfo media;
    media.fileInfo = QFileInfo(QStringLiteral("/music/track01.mp3"));
    media.title = QStringLiteral("夜明けの海辺で聴く静かな歌");
    media.artist = QStringLiteral("青い月の楽団");
    media.album = QStringLiteral("Harbour Lights");
    CodecInfo codec;
    MusicInfo music;
    music.rate = 3;
    music.comment = QStringLiteral("好きな曲 / favourite");
    const QStringList upcoming = { QStringLiteral("春の雨\t4"),
        QStringLiteral("Morning Train to the Coast\t9"), QStringLiteral("星降る夜に\t2") };

    for (const QSize window : { QSize(320, 240), QSize(240, 320), QSize(640, 480), QSize(480, 640) }) {
        for (const bool effect : { false, true }) {
            DefaultSkin skin;
            skin.setEffectMode(effect, true, true);
            skin.setWindowRect(0, window, window);
            const int s = skin.scale();
            // The area gets what the panel leaves of the window's height, so the two pixmaps
            // stacked are exactly as high as the window.
            const int panelHeight = skinlayout::kPanelHeight * s;
            QPixmap area(window.width(), window.height() - panelHeight);
            QPixmap panel(window.width(), panelHeight);
            QRegion region;
            int scroll = 0;
            // A new QPixmap has undefined contents, so the backgrounds go first and the other
            // parts are drawn over them.
            skin.drawBackground(&area, 0);
            skin.drawBackground(&panel, 1);
            skin.drawPlayIndex(&area, 0, 12, 4, region);
            skin.drawMediaInfo(&area, 0, media, codec, scroll, region, &music, true);
            skin.drawPlayTime(&area, 0, 245, 75, region);
            skin.drawNextFile(&area, 0, region, upcoming, true, true, 1);
            if (effect)
                skin.drawEffectImage(&area, 0, &picture, region, media);
            skin.drawPlayMode(&panel, 1, 1, 3, region);
            // Draws buttons 1 to 5 and 7; only button 5 gets true for the flag.
            for (int id = 1; id <= 7; ++id)
                if (id != 6)
                    skin.drawButton(&panel, 1, id, id == 5, region);
            skin.drawMediaInfo(&panel, 1, media, codec, scroll, region, &music, true);
            skin.drawPlayTime(&panel, 1, 245, 75, region);
            skin.drawVolume(&panel, 1, 60, region);

            QImage screen(window, QImage::Format_RGB32);
            // Magenta stands out in the picture wherever the two pixmaps leave a pixel uncovered.
            screen.fill(Qt::magenta);
            {
                // The inner block ends the painter before the image is read for saving.
                QPainter p(&screen);
                p.drawPixmap(0, 0, area);
                p.drawPixmap(0, area.height(), panel);
            }
            const QString stem
                = QStringLiteral("%1/skin-%2x%3").arg(outDir).arg(window.width()).arg(window.height());
            if (!save(screen, stem + (effect ? QStringLiteral("-effect.png") : QStringLiteral(".png"))))
                return 1;
            // The full-screen view is drawn in the effect pass only, so once a size: four sizes
            // give eight playing screens and four full views, twelve files.
            if (effect) {
                QImage full(window, QImage::Format_RGB32);
                QPainter p(&full);
                skin.drawEffectImageFull(p, &picture, media);
                // This painter is still in scope at the save, so it is ended by hand.
                p.end();
                if (!save(full, stem + QStringLiteral("-full.png")))
                    return 1;
            }
        }
    }
    return 0;
}
