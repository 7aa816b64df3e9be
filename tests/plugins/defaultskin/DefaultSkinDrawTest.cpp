// The skin's drawing probed on offscreen pixmaps at both orientations and scales: which cell of
// which picture lands where (buttons, play state and order, digits of times and tune numbers,
// knob, rating marks, upcoming-title marker), the volume bars, the effect image, and that every
// changed pixel lies in the region the operation reports.
#include "plugins/api/MediaInfo.h"
#include "plugins/defaultskin/DefaultSkin.h"

#include "GuiEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace skinlayout;

namespace {

// Draws with DefaultSkin onto offscreen pixmaps and compares the pixels with the skin's own
// picture sheets and with fixed coordinates. A typical test builds a skin for a window size,
// paints a background pixmap, lets one operation draw on it and add to a QRegion, then checks the
// cells and the region. Area 0 is the playing area and area 1 the control panel below it. Many
// positions are written in units at scale 1 and multiplied by the skin's scale, which is 2 for the
// two larger windows here.
const QSize kWindows[] = { QSize(320, 240), QSize(240, 320), QSize(640, 480), QSize(480, 640) };

std::unique_ptr<DefaultSkin> makeSkin(QSize window, bool isEffectOn = false)
{
    // Sets the effect options and then the window, from which the skin takes its orientation and
    // scale. The same size is passed twice, as the window is the handheld's whole screen here.
    auto skin = std::make_unique<DefaultSkin>();
    skin->setEffectMode(isEffectOn, true, true);
    skin->setWindowRect(0, window, window);
    return skin;
}

// The control panel's and the playing area's pixmaps, background drawn.
QPixmap panelOf(DefaultSkin& skin, QSize window)
{
    // As wide as the window and as high as the scaled panel, so coordinates in this pixmap count
    // from the panel's top and not from the window's.
    QPixmap pixmap(window.width(), kPanelHeight * skin.scale());
    skin.drawBackground(&pixmap, 1);
    return pixmap;
}

// Covers what the panel leaves of the window: at 640 x 480, where the panel takes 100 rows, the
// pixmap is 640 x 380.
QPixmap areaOf(DefaultSkin& skin, QSize window)
{
    QPixmap pixmap(window.width(), window.height() - kPanelHeight * skin.scale());
    skin.drawBackground(&pixmap, 0);
    return pixmap;
}

// Whether every opaque pixel of `cell` of `sheet` shows at `at` on `screen`.
bool showsCell(const QImage& screen, QPoint at, const QImage& sheet, QRect cell)
{
    // Counts the pixels really compared, so that a fully transparent cell cannot pass as shown.
    int opaque = 0;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb source = sheet.pixel(cell.x() + x, cell.y() + y);
            // Transparent and half-transparent pixels mix with the background and have no exact
            // colour to compare.
            if (qAlpha(source) != 255)
                continue;
            ++opaque;
            const QPoint p = at + QPoint(x, y);
            // A pixel that falls off the screen counts as a mismatch, and the bounds are tested
            // before pixel() reads. The mask drops the alpha byte, which may differ between a
            // sheet and a pixmap's image.
            if (!screen.rect().contains(p) || (screen.pixel(p) & 0xffffff) != (source & 0xffffff))
                return false;
        }
    }
    return opaque > 0;
}

// Converts the sheet at its current scale to a QImage, because single pixels cannot be read from a
// QPixmap.
QImage sheetOf(DefaultSkin& skin, Picture picture)
{
    return skin.picture(picture).toImage();
}

// The pixels of `r` equal those of `reference`.
bool sameIn(const QImage& a, const QImage& reference, QRect r)
{
    // QImage compares size and pixels, so one differing pixel within the rectangle is enough to
    // fail.
    return a.copy(r) == reference.copy(r);
}

// Gives text such as 320x240 to name the window in a failure message.
QString trace(QSize window)
{
    return QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
}

// Sizes are written at scale 1 and multiplied, so the play picture must be 36 x 36 for the small
// window and 72 x 72 for the large one. The later tests cut their cells from these sheets and
// depend on the sizes.
TEST(DefaultSkinDraw, PicturesLoadAtBothScales)
{
    for (const QSize window : { QSize(320, 240), QSize(640, 480) }) {
        auto skin = makeSkin(window);
        const int s = skin->scale();
        EXPECT_EQ(skin->picture(PicBackLandscape).size(), QSize(320, 240) * s);
        EXPECT_EQ(skin->picture(PicBackPortrait).size(), QSize(240, 320) * s);
        // Twelve cells of 6 x 10: ten digits, the slash and the colon, in the order that
        // expectDigits reads them.
        EXPECT_EQ(skin->picture(PicSmallDigits).size(), QSize(72, 10) * s);
        EXPECT_EQ(skin->picture(PicLargeDigits).size(), QSize(120, 14) * s);
        EXPECT_EQ(skin->picture(PicPlay).size(), QSize(36, 36) * s);
        EXPECT_EQ(skin->picture(PicKnob).size(), QSize(4, 18) * s);
        EXPECT_EQ(skin->picture(PicSkipWind).size(), QSize(24, 45) * s);
        // Seven rows of 12, one for each play order from 0 to 6.
        EXPECT_EQ(skin->picture(PicPlayOrder).size(), QSize(30, 84) * s);
        EXPECT_EQ(skin->picture(PicVolume).size(), QSize(16, 15) * s);
        EXPECT_EQ(skin->picture(PicPlayState).size(), QSize(11, 22) * s);
        EXPECT_EQ(skin->picture(PicDisplayOff).size(), QSize(23, 12) * s);
        EXPECT_EQ(skin->picture(PicRate).size(), QSize(7, 10) * s);
        EXPECT_EQ(skin->picture(PicNoRate).size(), QSize(7, 10) * s);
        EXPECT_EQ(skin->picture(PicNextMarker).size(), QSize(8, 10) * s);
        EXPECT_EQ(skin->picture(PicNextLabel).size(), QSize(64, 10) * s);
    }
}

// One skin object goes through all four windows, and the scale changes at every step (1, 2, 1, 2),
// so pictures kept from the window before would show up with the wrong size.
TEST(DefaultSkinDraw, PicturesFollowTheScaleOfTheWindow)
{
    DefaultSkin skin;
    for (const QSize window : { QSize(240, 320), QSize(640, 480), QSize(320, 240), QSize(480, 640) }) {
        SCOPED_TRACE(trace(window).toStdString());
        skin.setWindowRect(0, window, window);
        // Enough to tell these four windows apart: widths 240 and 320 have scale 1, widths 480 and
        // 640 scale 2.
        const int s = window.width() > 320 ? 2 : 1;
        EXPECT_EQ(skin.picture(PicPlay).size(), QSize(36, 36) * s);
        // The layout index doubles as the number of the matching background picture, so the enum's
        // order and the layout's order must stay in step.
        EXPECT_EQ(skin.picture(Picture(skin.layoutIndex())).size(),
            window.width() < window.height() ? QSize(240, 320) * s : QSize(320, 240) * s);
        // Both orientations leave 50 units for the panel at the bottom: 320 - 270 in portrait and
        // 240 - 190 in landscape.
        EXPECT_EQ(skin.panelOffset(), (window.width() < window.height() ? 270 : 190) * s);
    }
}

// On a desktop window wider or taller than the handheld's screen, the playing area's background
// moves with the x offset (so its boxes stay under the texts) and the panel's stays at the left;
// beyond the picture its edges are stretched, with nothing left unpainted.
TEST(DefaultSkinDraw, BackgroundFillsWindowsOfOtherSizes)
{
    struct Case {
        // The window under test, and the handheld screen of the same orientation and scale whose
        // background serves as the reference.
        QSize window, device;
    };
    static const Case cases[] = {
        { QSize(800, 600), QSize(640, 480) },
        { QSize(560, 700), QSize(480, 640) },
        { QSize(300, 250), QSize(320, 240) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.window).toStdString());
        auto device = makeSkin(c.device);
        auto skin = makeSkin(c.window);
        ASSERT_EQ(skin->scale(), device->scale());
        // How far the background must have moved against the handheld's. The clamp below works for
        // either sign, so a window narrower than the device is covered too.
        const int shift = skin->xOffset() - device->xOffset();
        const QImage deviceArea = areaOf(*device, c.device).toImage();
        const QImage devicePanel = panelOf(*device, c.device).toImage();
        QPixmap areaPixmap(c.window.width(), c.window.height() - kPanelHeight * skin->scale());
        // Magenta marks every pixel the skin fails to paint, which then differs from the
        // reference.
        areaPixmap.fill(Qt::magenta);
        skin->drawBackground(&areaPixmap, 0);
        QPixmap panelPixmap(c.window.width(), kPanelHeight * skin->scale());
        panelPixmap.fill(Qt::magenta);
        skin->drawBackground(&panelPixmap, 1);
        const QImage area = areaPixmap.toImage();
        const QImage panel = panelPixmap.toImage();
        for (int y = 0; y < area.height(); ++y) {
            // Rows below the picture repeat its last row. For the 800 x 600 window the area has
            // 500 rows against the device's 380, so rows 380 to 499 must all equal row 379.
            const int deviceY = std::min(y, deviceArea.height() - 1);
            for (int x = 0; x < area.width(); ++x) {
                // Columns left or right of the shifted picture repeat its nearest edge column.
                // With a shift of 80, for example, column 79 would map to -1 and be held at 0.
                const int deviceX = std::clamp(x - shift, 0, deviceArea.width() - 1);
                // An ASSERT stops at the first wrong pixel; an EXPECT could print a failure for
                // hundreds of thousands of them.
                ASSERT_EQ(area.pixel(x, y), deviceArea.pixel(deviceX, deviceY)) << "area " << x << "," << y;
            }
        }
        for (int y = 0; y < panel.height(); ++y) {
            for (int x = 0; x < panel.width(); ++x) {
                // No shift here: in the 800 wide window, columns 640 to 799 repeat column 639.
                const int deviceX = std::min(x, devicePanel.width() - 1);
                ASSERT_EQ(panel.pixel(x, y), devicePanel.pixel(deviceX, y)) << "panel " << x << "," << y;
            }
        }
    }
}

TEST(DefaultSkinDraw, PlayStateAndOrderMarksInThePanel)
{
    struct Case {
        QSize window;
        int playState, playOrderMode;
        // The row expected in the play button's sheet and in the state icon's sheet. State 1 takes
        // row 1 of the button and row 0 of the icon, state 2 takes row 0 and row 1, and state 0
        // has no icon.
        int playRow, stateRow; // stateRow -1: no icon
        QPoint play, state, order; // button 0, state icon, button 6 at scale 1
    };
    static const Case cases[] = {
        { QSize(320, 240), 1, 3, 1, 0, QPoint(155, 26), QPoint(20, 8), QPoint(54, 32) },
        { QSize(320, 240), 2, 0, 0, 1, QPoint(155, 26), QPoint(20, 8), QPoint(54, 32) },
        { QSize(640, 480), 1, 6, 1, 0, QPoint(155, 26), QPoint(20, 8), QPoint(54, 32) },
        { QSize(240, 320), 0, 2, 0, -1, QPoint(117, 26), QPoint(10, 8), QPoint(31, 32) },
        { QSize(480, 640), 2, 5, 0, 1, QPoint(117, 26), QPoint(10, 8), QPoint(31, 32) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.window).toStdString() + " state " + std::to_string(c.playState));
        auto skin = makeSkin(c.window);
        const int s = skin->scale();
        QPixmap panel = panelOf(*skin, c.window);
        // Kept to prove that the icon's place stays plain background when there is no icon.
        const QImage before = panel.toImage();
        QRegion region;
        skin->drawPlayMode(&panel, 1, c.playState, c.playOrderMode, region);
        const QImage shown = panel.toImage();

        const QImage play = sheetOf(*skin, PicPlay);
        EXPECT_TRUE(showsCell(shown, c.play * s, play, QRect(0, c.playRow * 18 * s, 36 * s, 18 * s)));
        // The other row must not match, which shows that the check can tell the two pictures
        // apart.
        EXPECT_FALSE(showsCell(shown, c.play * s, play, QRect(0, (1 - c.playRow) * 18 * s, 36 * s, 18 * s)));
        const QImage state = sheetOf(*skin, PicPlayState);
        const QRect stateRect(c.state * s, QSize(11, 11) * s);
        if (c.stateRow >= 0) {
            EXPECT_TRUE(
                showsCell(shown, stateRect.topLeft(), state, QRect(0, c.stateRow * 11 * s, 11 * s, 11 * s)));
        } else {
            EXPECT_TRUE(sameIn(shown, before, stateRect));
        }
        const QImage order = sheetOf(*skin, PicPlayOrder);
        // The order's number is the row in its sheet: order 3 at scale 1 starts at y 36.
        EXPECT_TRUE(showsCell(shown, c.order * s, order, QRect(0, c.playOrderMode * 12 * s, 30 * s, 12 * s)));
        // The following row must not match; the modulo takes order 6 round to row 0 instead of off
        // the sheet.
        EXPECT_FALSE(showsCell(
            shown, c.order * s, order, QRect(0, (c.playOrderMode + 1) % 7 * 12 * s, 30 * s, 12 * s)));
        EXPECT_TRUE(region.contains(QRect(c.play * s, QSize(36, 18) * s)));
        // Reported even for state 0, where nothing new is drawn, so that an icon shown before gets
        // repainted away.
        EXPECT_TRUE(region.contains(stateRect));
    }
}

// Target 2 is neither the playing area nor the panel, so the call must leave both the pixmap and
// the region alone.
TEST(DefaultSkinDraw, PlayModeOfTheFullScreenAndUnknownModesDrawNothing)
{
    auto skin = makeSkin(QSize(320, 240));
    QPixmap panel = panelOf(*skin, QSize(320, 240));
    const QImage before = panel.toImage();
    QRegion region;
    skin->drawPlayMode(&panel, 2, 1, 3, region);
    EXPECT_TRUE(region.isEmpty());
    // An order the sheet lacks leaves button 6 as background.
    skin->drawPlayMode(&panel, 1, 1, 9, region);
    // The sheet's rows end at order 6, so order 9 has no cell; the 30 x 12 place of button 6 is
    // checked against the background.
    EXPECT_TRUE(sameIn(panel.toImage(), before, QRect(54, 32, 30, 12)));
}

// The cell of each character of a digit text and its x in units at scale 1: digits are 6 wide,
// "/" takes 2 more on each side.
struct Glyph {
    char c;
    int x;
};

// Checks each glyph against its cell in the small digit sheet. The start point is in pixels, while
// the glyph offsets are in units and get scaled here.
void expectDigits(DefaultSkin& skin, const QImage& shown, QPoint at, std::initializer_list<Glyph> glyphs)
{
    const int s = skin.scale();
    const QImage sheet = sheetOf(skin, PicSmallDigits);
    for (const Glyph& g : glyphs) {
        // A digit is its own cell number, the slash is cell 10 and the colon cell 11. At scale 2
        // the digit 5 is therefore cut at x 60, 12 pixels wide.
        const int cell = g.c == '/' ? 10 : g.c == ':' ? 11 : g.c - '0';
        EXPECT_TRUE(showsCell(shown, at + QPoint(g.x * s, 0), sheet, QRect(cell * 6 * s, 0, 6 * s, 10 * s)))
            << "'" << g.c << "' at " << g.x;
    }
}

TEST(DefaultSkinDraw, PanelPlayTimeInDigits)
{
    for (const QSize window : kWindows) {
        SCOPED_TRACE(trace(window).toStdString());
        auto skin = makeSkin(window);
        const int s = skin->scale();
        QPixmap panel = panelOf(*skin, window);
        QRegion region;
        // A total of 3600 s and 75 s elapsed read 01:15/60:00: elapsed comes first, and an hour
        // stays 60 minutes instead of turning into an hours field.
        skin->drawPlayTime(&panel, 1, 3600, 75, region);
        const QPoint text = window.width() < window.height() ? QPoint(160, 8) : QPoint(235, 8);
        EXPECT_TRUE(region.contains(QRect(text * s, QSize(75, 12) * s)));
        // The digits start one unit below the top of the reported rectangle. The slash stands at
        // 32, which is 24 + 6 for the digit before it plus 2 of space, and the next digit at 40
        // for the same reason.
        expectDigits(*skin, panel.toImage(), text * s + QPoint(0, s),
            { { '0', 0 }, { '1', 6 }, { ':', 12 }, { '1', 18 }, { '5', 24 }, { '/', 32 }, { '6', 40 },
                { '0', 46 }, { ':', 52 }, { '0', 58 }, { '0', 64 } });
    }
}

TEST(DefaultSkinDraw, TuneNumberAndCountInTheArea)
{
    struct Case {
        QSize window;
        QPoint at; // first glyph, in pixels
    };
    static const Case cases[] = {
        { QSize(320, 240), QPoint(14, 13) },
        { QSize(240, 320), QPoint(9, 128) },
        { QSize(640, 480), QPoint(28, 26) },
        { QSize(480, 640), QPoint(18, 256) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.window).toStdString());
        auto skin = makeSkin(c.window);
        QPixmap area = areaOf(*skin, c.window);
        QRegion region;
        // The index counts from 0 and is shown from 1, so count 12 and index 4 read 0005/0012,
        // both padded to four digits.
        skin->drawPlayIndex(&area, 0, 12, 4, region);
        expectDigits(*skin, area.toImage(), c.at,
            { { '0', 0 }, { '0', 6 }, { '0', 12 }, { '5', 18 }, { '/', 26 }, { '0', 34 }, { '0', 40 },
                { '1', 46 }, { '2', 52 } });

        // The panel has no tune number.
        QPixmap panel = panelOf(*skin, c.window);
        const QImage before = panel.toImage();
        QRegion none;
        skin->drawPlayIndex(&panel, 1, 12, 4, none);
        // For the panel the operation must neither draw nor report a region, which would cause a
        // needless repaint.
        EXPECT_TRUE(none.isEmpty());
        EXPECT_EQ(panel.toImage(), before);
    }
}

TEST(DefaultSkinDraw, KnobFollowsTheElapsedTime)
{
    struct Case {
        QSize window;
        int total, elapsed;
        // The knob's left edge in pixels. It travels the bar's width less its own: at 320 x 240
        // that is 130 - 4 = 126, and 50 of 200 s gives 17 + 31 = 48 with the fraction cut off. An
        // elapsed time past the total stops at the right end, 143, and a total of 0 or -1 shows no
        // knob.
        int knobX; // -1: no knob
    };
    // Bars: 17 + 130 wide at 320 x 240 (knob 4), 34 + 260 at 640 x 480 (knob 8), 17 + 210 in
    // portrait at scale 1.
    static const Case cases[] = {
        { QSize(320, 240), 200, 50, 17 + 126 * 50 / 200 },
        { QSize(320, 240), 200, 0, 17 },
        { QSize(320, 240), 200, 500, 17 + 126 },
        { QSize(320, 240), 0, 50, -1 },
        { QSize(320, 240), -1, 50, -1 },
        { QSize(640, 480), 200, 50, 34 + 252 * 50 / 200 },
        { QSize(240, 320), 300, 100, 17 + 206 * 100 / 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            trace(c.window).toStdString() + " " + std::to_string(c.elapsed) + "/" + std::to_string(c.total));
        auto skin = makeSkin(c.window);
        QPixmap area = areaOf(*skin, c.window);
        const QImage before = area.toImage();
        QRegion region;
        skin->drawPlayTime(&area, 0, c.total, c.elapsed, region);
        const QRect bar = skin->areaRect(AreaProgress);
        // Always the whole bar, knob or not, because the old knob has to vanish from wherever it
        // stood.
        EXPECT_EQ(region, QRegion(bar));
        const QImage shown = area.toImage();
        if (c.knobX < 0) {
            EXPECT_TRUE(sameIn(shown, before, bar));
            continue;
        }
        const QImage knob = sheetOf(*skin, PicKnob);
        EXPECT_TRUE(showsCell(shown, QPoint(c.knobX, bar.top()), knob, knob.rect()));
        // Two units further right must not match, so the first check cannot pass on a bar that
        // looks like the knob everywhere.
        EXPECT_FALSE(showsCell(shown, QPoint(c.knobX + 2 * skin->scale(), bar.top()), knob, knob.rect()));
    }
}

TEST(DefaultSkinDraw, VolumeBarsLightUpToTheVolume)
{
    struct Case {
        QSize window;
        // The expected numbers of bars in each colour, together 10 at scale 1 and 20 at scale 2.
        // Volume 55 lights 5 of 10 or 11 of 20; the first seven tenths take the low colour and the
        // rest the high one. Volume 80 at scale 2 lights 16, so 14 low and 2 high with 4 off.
        // Volumes above 100 count as 100.
        int volume, low, high, off;
    };
    static const Case cases[] = {
        { QSize(320, 240), 100, 7, 3, 0 },
        { QSize(320, 240), 55, 5, 0, 5 },
        { QSize(320, 240), 0, 0, 0, 10 },
        { QSize(320, 240), 250, 7, 3, 0 },
        { QSize(640, 480), 100, 14, 6, 0 },
        { QSize(640, 480), 55, 11, 0, 9 },
        { QSize(480, 640), 80, 14, 2, 4 },
    };
    const QRgb lowInk = qRgb(175, 255, 80);
    const QRgb highInk = qRgb(255, 0, 47);
    const QRgb offInk = qRgb(63, 56, 63);
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.window).toStdString() + " volume " + std::to_string(c.volume));
        auto skin = makeSkin(c.window);
        const int s = skin->scale();
        QPixmap panel = panelOf(*skin, c.window);
        QRegion region;
        skin->drawVolume(&panel, 1, c.volume, region);
        const QImage shown = panel.toImage();
        const QRect bars(QPoint(c.window.width() < c.window.height() ? 195 : 253, 31) * s, QSize(30, 12) * s);
        EXPECT_EQ(region, QRegion(bars));
        int low = 0, high = 0, off = 0;
        // The larger scale has twice as many bars at the same pitch of 3 pixels: 10 x 3 fills 30
        // pixels and 20 x 3 fills 60.
        for (int i = 0; i < 10 * s; ++i) {
            const int x = bars.left() + 3 * i;
            // The bottom row is read since even the shortest bar reaches it, lit or not.
            const QRgb ink = shown.pixel(x, bars.bottom()) & 0xffffff;
            low += ink == (lowInk & 0xffffff);
            high += ink == (highInk & 0xffffff);
            off += ink == (offInk & 0xffffff);
            // Two pixels wide, a black gap after; rising (i + 1) (h - 2s) / 10s + 2s.
            EXPECT_EQ(shown.pixel(x + 1, bars.bottom()) & 0xffffff, ink);
            EXPECT_EQ(shown.pixel(x + 2, bars.bottom()) & 0xffffff, 0u);
            // At scale 1 the heights run from 3 to 12, at scale 2 from 5 to 24.
            const int height = (i + 1) * (bars.height() - 2 * s) / (10 * s) + 2 * s;
            EXPECT_EQ(shown.pixel(x, bars.bottom() - height + 1) & 0xffffff, ink);
            // The last bar fills the full height, so there is no row above it within the bars to
            // check for black.
            if (height < bars.height()) {
                EXPECT_EQ(shown.pixel(x, bars.bottom() - height) & 0xffffff, 0u);
            }
        }
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(off, c.off);
    }
}

TEST(DefaultSkinDraw, RatingMarksInTheArea)
{
    for (const QSize window : kWindows) {
        // The value -1 stands for a tune without attributes: a null pointer is passed for it, and
        // five unset marks are expected, as for a rating of 0.
        for (const int rating : { -1, 0, 3, 5 }) {
            SCOPED_TRACE(trace(window).toStdString() + " rating " + std::to_string(rating));
            auto skin = makeSkin(window);
            const int s = skin->scale();
            QPixmap area = areaOf(*skin, window);
            MusicInfo music;
            music.rate = static_cast<unsigned char>(rating < 0 ? 0 : rating);
            MediaInfo media;
            media.title = QStringLiteral("Title");
            CodecInfo codec;
            // Starts at a value the test does not expect back, so the 0 checked below must have
            // been written by the call.
            int scroll = -1;
            QRegion region;
            skin->drawMediaInfo(&area, 0, media, codec, scroll, region, rating < 0 ? nullptr : &music, true);
            EXPECT_EQ(scroll, 0);
            const QImage shown = area.toImage();
            const QImage set = sheetOf(*skin, PicRate);
            const QImage unset = sheetOf(*skin, PicNoRate);
            const QPoint first = window.width() < window.height() ? QPoint(73, 127) * s : QPoint(105, 12) * s;
            for (int i = 0; i < 5; ++i) {
                // The marks scale but the gap between them stays one pixel: at scale 2 they start
                // at 0, 15, 30, 45 and 60 from the first.
                const QPoint at = first + QPoint(i * (7 * s + 1), 0);
                EXPECT_TRUE(showsCell(shown, at, i < rating ? set : unset, set.rect())) << "mark " << i;
                EXPECT_FALSE(showsCell(shown, at, i < rating ? unset : set, set.rect())) << "mark " << i;
            }
            // Five marks and the four one-pixel gaps between them.
            EXPECT_TRUE(region.contains(QRect(first, QSize(5 * 7 * s + 4, 10 * s))));
        }
    }
}

// The comment line shows the comment of a library tune; for any other tune it is the plain
// background, every pixel as the background alone draws it.
TEST(DefaultSkinDraw, CommentLineOfATuneOutsideTheLibraryIsPlainBackground)
{
    struct Case {
        const char* what;
        bool inLibrary;
        bool hasAttributes;
    };
    const Case cases[] = { { "library tune", true, true }, { "outside, with attributes", false, true },
        { "outside, no attributes", false, false } };
    for (const QSize window : kWindows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(trace(window).toStdString() + " " + c.what);
            auto skin = makeSkin(window);
            // An untouched background of the same window, the reference for what a plain comment
            // line looks like.
            const QImage fresh = areaOf(*skin, window).toImage();
            QPixmap area = areaOf(*skin, window);
            MediaInfo media;
            media.title = QStringLiteral("Title");
            MusicInfo music;
            // The same comment is handed over in the second case as well, where the tune is
            // outside the library; having attributes alone must not make it show.
            music.comment = QStringLiteral("好きな曲 / favourite");
            CodecInfo codec;
            int scroll = 0;
            QRegion region;
            skin->drawMediaInfo(
                &area, 0, media, codec, scroll, region, c.hasAttributes ? &music : nullptr, c.inLibrary);
            const QRect comment = skin->areaRect(AreaComment);
            // An empty rectangle would make the comparison below meaningless.
            ASSERT_FALSE(comment.isEmpty());
            EXPECT_TRUE(region.contains(comment));
            // The two must be equal exactly when the tune is outside the library, so a library
            // tune has to leave visible ink in the line.
            EXPECT_EQ(sameIn(area.toImage(), fresh, comment), !c.inLibrary);
        }
    }
}

// Draws five set marks and then none over them, and compares with a pixmap that never had any. The
// marks have transparent parts or edges at most if equality holds only after the background is
// restored, so a redraw that merely paints over would leave traces.
TEST(DefaultSkinDraw, LoweredRatingLeavesNothingOfTheOldMarks)
{
    auto skin = makeSkin(QSize(320, 240));
    QPixmap area = areaOf(*skin, QSize(320, 240));
    QPixmap fresh = areaOf(*skin, QSize(320, 240));
    MusicInfo none;
    MusicInfo full;
    full.rate = 5;
    QRegion region;
    skin->drawRate(&area, &full, region);
    skin->drawRate(&area, &none, region);
    skin->drawRate(&fresh, &none, region);
    EXPECT_EQ(area.toImage(), fresh.toImage());
}

TEST(DefaultSkinDraw, UpcomingTitlesKeepTheirNumbersAndMarkTheChosenLine)
{
    for (const QSize window : kWindows) {
        SCOPED_TRACE(trace(window).toStdString());
        auto skin = makeSkin(window);
        const int s = skin->scale();
        QPixmap area = areaOf(*skin, window);
        QRegion region;
        // Each entry is a title and its number, parted by a tab. The last tab counts, so a title
        // with a tab of its own still gives 9, and an entry without a tab gives -1. The final
        // argument names the line that gets the marker.
        skin->drawNextFile(&area, 0, region,
            { QStringLiteral("春の雨\t4"), QStringLiteral("Tab\tin title\t9"), QStringLiteral("no number") },
            true, true, 1);
        EXPECT_EQ(skin->nextTitleIndex[0], 4);
        EXPECT_EQ(skin->nextTitleIndex[1], 9);
        EXPECT_EQ(skin->nextTitleIndex[2], -1);
        const QImage marker = sheetOf(*skin, PicNextMarker);
        const QRect line1 = skin->areaRect(AreaNextTitle2);
        // The marker sits 12 units in from the line's left and one unit below its top.
        EXPECT_TRUE(showsCell(area.toImage(), line1.topLeft() + QPoint(12 * s, s), marker, marker.rect()));
        const QRect line0 = skin->areaRect(AreaNextTitle1);
        EXPECT_FALSE(showsCell(area.toImage(), line0.topLeft() + QPoint(12 * s, s), marker, marker.rect()));
        // The label shows whole although the first line reaches into its rows.
        const QImage label = sheetOf(*skin, PicNextLabel);
        const QRect labelRect = skin->areaRect(AreaNextLabel);
        EXPECT_TRUE(
            showsCell(area.toImage(), labelRect.topLeft() + QPoint(12 * s, 6 * s), label, label.rect()));

        // A tap picks line 2: the marker moves there; an empty title ends the list.
        skin->setNextTitle(
            &area, 0, region, { QStringLiteral("A\t7"), QStringLiteral("B\t8"), QStringLiteral("\t3") }, 0);
        // The third entry has a number but an empty title, so the list ends before it and its 3 is
        // not taken over.
        EXPECT_EQ(skin->nextTitleIndex[0], 7);
        EXPECT_EQ(skin->nextTitleIndex[1], 8);
        EXPECT_EQ(skin->nextTitleIndex[2], -1); // kept from before
        EXPECT_TRUE(showsCell(area.toImage(), line0.topLeft() + QPoint(12 * s, s), marker, marker.rect()));
        EXPECT_FALSE(showsCell(area.toImage(), line1.topLeft() + QPoint(12 * s, s), marker, marker.rect()));
        EXPECT_TRUE(
            showsCell(area.toImage(), labelRect.topLeft() + QPoint(12 * s, 6 * s), label, label.rect()));
    }
}

TEST(DefaultSkinDraw, UpcomingTitlesNeedTheirOption)
{
    DefaultSkin skin;
    // All effect and title options are off here, in contrast to makeSkin, which turns the last two
    // on.
    skin.setEffectMode(false, false, false);
    skin.setWindowRect(0, QSize(), QSize(320, 240));
    QPixmap area = areaOf(skin, QSize(320, 240));
    const QImage before = area.toImage();
    QRegion region;
    skin.drawNextFile(&area, 0, region, { QStringLiteral("A\t1") }, true, false, 0);
    EXPECT_TRUE(region.isEmpty());
    EXPECT_EQ(area.toImage(), before);
    // The indices stay at -1 as well, so no line can be mistaken for a title that was never shown.
    EXPECT_EQ(skin.nextTitleIndex[0], -1);
}

// Follows the panel's scroll value and text for a short and for a long title, then steps the timer
// by hand, without a running clock.
TEST(DefaultSkinDraw, PanelTextScrollsOnlyWhenTooWide)
{
    auto skin = makeSkin(QSize(320, 240));
    QPixmap panel = panelOf(*skin, QSize(320, 240));
    CodecInfo codec;
    QRegion region;
    int scroll = -1;
    MediaInfo fits;
    fits.title = QStringLiteral("Short");
    skin->drawMediaInfo(&panel, 1, fits, codec, scroll, region, nullptr, false);
    // A text that fits reports 0 and is kept as it is, without a second copy.
    EXPECT_EQ(scroll, 0);
    EXPECT_EQ(skin->tuneText(1), QStringLiteral("Short"));

    MediaInfo wide;
    // No title is set, so the file's name, x.mp3, stands in for it at the head of the text.
    wide.fileInfo = QFileInfo(QStringLiteral("/music/x.mp3"));
    wide.artist = QStringLiteral("とても長い名前の歌い手たちの集まり");
    wide.album = QStringLiteral("Album");
    skin->drawMediaInfo(&panel, 1, wide, codec, scroll, region, nullptr, false);
    // A text wider than its place reports 100 instead of 0.
    EXPECT_EQ(scroll, 100);
    const QString once = QStringLiteral("x.mp3 - とても長い名前の歌い手たちの集まり - Album  ***  ");
    // The wide text is kept twice, each copy closed by the separator, so the second copy follows
    // as the first moves out.
    EXPECT_EQ(skin->tuneText(1), once + once);
    // 190 is the width of the ticker rectangle used below.
    EXPECT_GT(skin->tuneTextWidth(1), 190);

    // The text rests for ten steps, then moves.
    const QRect ticker(40, 6, 190, 16);
    // Taken before the first timer step, as the picture the resting text must keep.
    const QImage rest = panel.toImage().copy(ticker);
    for (int step = 1; step <= 10; ++step) {
        skin->drawMediaInfoTimer(&panel, 1, region);
        EXPECT_EQ(panel.toImage().copy(ticker), rest) << "step " << step;
    }
    // The eleventh step is the first that has to change pixels.
    skin->drawMediaInfoTimer(&panel, 1, region);
    EXPECT_NE(panel.toImage().copy(ticker), rest);
}

TEST(DefaultSkinDraw, EffectImageFitsItsPlace)
{
    struct Case {
        QSize window;
        QSize image;
        // The rectangle expected in area pixels. An 80 x 60 image is doubled to fill 160 x 120. A
        // 40 x 120 image already has the full height and is centred at 151 + (160 - 40) / 2 = 211.
        // A 400 x 100 image shrinks to 160 x 40 and is centred in height.
        QRect shown; // where the image lands
    };
    static const Case cases[] = {
        // At the scale's size exactly filling the place: 160 x 120 at scale 1, 320 x 240 at 2.
        { QSize(320, 240), QSize(160, 120), QRect(151, 10, 160, 120) },
        { QSize(640, 480), QSize(160, 120), QRect(302, 20, 320, 240) },
        // Fitted, keeping its aspect, centred.
        { QSize(320, 240), QSize(80, 60), QRect(151, 10, 160, 120) },
        { QSize(320, 240), QSize(40, 120), QRect(211, 10, 40, 120) },
        { QSize(240, 320), QSize(400, 100), QRect(40, 43, 160, 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.window).toStdString());
        // The effect must be switched on, which makeSkin leaves off unless asked.
        auto skin = makeSkin(c.window, true);
        QPixmap area = areaOf(*skin, c.window);
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(qRgb(200, 10, 20));
        MediaInfo media;
        QRegion region;
        skin->drawEffectImage(&area, 0, &image, region, media);
        const QImage shown = area.toImage();
        const QRgb red = qRgb(200, 10, 20) & 0xffffff;
        const QRect r = c.shown;
        // The four corners and the centre together catch an image that is too small or out of
        // place.
        for (const QPoint p : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center() })
            EXPECT_EQ(shown.pixel(p) & 0xffffff, red) << p.x() << "," << p.y();
        // One pixel beyond two opposite corners must not be red, which catches an image that is
        // too large.
        for (const QPoint p : { r.topLeft() - QPoint(1, 1), r.bottomRight() + QPoint(1, 1) })
            EXPECT_NE(shown.pixel(p) & 0xffffff, red) << p.x() << "," << p.y();
        // The whole place is reported, not just the image, since a narrower image leaves margins
        // that must be repainted too.
        EXPECT_TRUE(region.contains(skin->areaRect(AreaEffectImage)));
    }
}

TEST(DefaultSkinDraw, FullScreenShowsTheImageAndTheNameOnBlack)
{
    for (const bool isNameOn : { false, true }) {
        DefaultSkin skin;
        skin.setEffectMode(true, isNameOn, false);
        skin.setWindowRect(0, QSize(), QSize(320, 240));
        QImage screen(320, 240, QImage::Format_RGB32);
        // White, so that the black expected around the picture must come from the skin.
        screen.fill(Qt::white);
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(qRgb(20, 200, 30));
        MediaInfo media;
        media.title = QStringLiteral("とても長い題名の歌がここにあります、さらに長く続きます");
        media.artist = QStringLiteral("Artist");
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&screen);
            skin.drawEffectImageFull(painter, &image, media);
        }
        EXPECT_EQ(screen.pixel(0, 0) & 0xffffff, 0u);
        EXPECT_EQ(screen.pixel(319, 239) & 0xffffff, 0u);
        // The 100 x 60 image is centred unscaled: (320 - 100) / 2 = 110 and (240 - 60) / 2 = 90,
        // up to and including (209, 149). The pixel at (109, 89) is the first one outside.
        EXPECT_EQ(screen.pixel(110, 90) & 0xffffff, qRgb(20, 200, 30) & 0xffffff);
        EXPECT_EQ(screen.pixel(209, 149) & 0xffffff, qRgb(20, 200, 30) & 0xffffff);
        EXPECT_EQ(screen.pixel(109, 89) & 0xffffff, 0u);
        // The name: light pixels on the row band above y 220, none across the screen's edges.
        int light = 0;
        // The image ends at row 149, so light pixels in this band can only belong to the name.
        for (int y = 200; y < 224; ++y)
            for (int x = 0; x < 320; ++x)
                light += qGray(screen.pixel(x, y)) > 200;
        if (isNameOn) {
            EXPECT_GT(light, 50);
        } else {
            EXPECT_EQ(light, 0);
        }
        // The title is long enough to overrun the screen, so black outermost columns show that it
        // is kept within them.
        for (int y = 200; y < 224; ++y) {
            EXPECT_EQ(screen.pixel(0, y) & 0xffffff, 0u);
            EXPECT_EQ(screen.pixel(319, y) & 0xffffff, 0u);
        }
    }
}

// On a desktop window the full-screen view is larger than any handheld screen: the picture stays
// at its scaled size in the middle and the name near the bottom, both inside the window.
TEST(DefaultSkinDraw, FullScreenOnADesktopWindowKeepsPictureAndNameInside)
{
    DefaultSkin skin;
    skin.setEffectMode(true, true, false);
    // The handheld's sizes give scale 2, while the image painted on is 1280 x 842; the drawing
    // must go by the painter's surface for its centre.
    skin.setWindowRect(0, QSize(640, 380), QSize(640, 480));
    QImage screen(1280, 842, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(qRgb(20, 200, 30));
    MediaInfo media;
    media.title = QStringLiteral("とても長い題名の歌がここにあります、さらに長く続きます、まだ続きます");
    {
        QPainter painter(&screen);
        skin.drawEffectImageFull(painter, &image, media);
    }
    // (1280 - 200) / 2 = 540 and (842 - 120) / 2 = 361.
    const QRect picture(540, 361, 200, 120); // 100 x 60 at scale 2, centred
    EXPECT_EQ(screen.pixel(picture.topLeft()) & 0xffffff, qRgb(20, 200, 30) & 0xffffff);
    EXPECT_EQ(screen.pixel(picture.bottomRight()) & 0xffffff, qRgb(20, 200, 30) & 0xffffff);
    EXPECT_EQ(screen.pixel(picture.topLeft() - QPoint(1, 1)) & 0xffffff, 0u);
    EXPECT_EQ(screen.pixel(1279, 841) & 0xffffff, 0u);
    // The name sits above the bottom by the handheld's distance at scale 2, within the width.
    int light = 0;
    // The picture ends at row 480, so light pixels in these rows come from the name.
    for (int y = 760; y < 812; ++y) {
        for (int x = 0; x < 1280; ++x)
            light += qGray(screen.pixel(x, y)) > 200;
        EXPECT_EQ(screen.pixel(0, y) & 0xffffff, 0u);
        EXPECT_EQ(screen.pixel(1279, y) & 0xffffff, 0u);
    }
    EXPECT_GT(light, 100);
}

// At scale 2, checks where each button's cell lands and from where in its sheet it is cut, then
// that calls without a matching button change nothing.
TEST(DefaultSkinDraw, ButtonsPressedAndIgnored)
{
    auto skin = makeSkin(QSize(640, 480));
    QPixmap panel = panelOf(*skin, QSize(640, 480));
    const QImage before = panel.toImage();
    const QImage wind = sheetOf(*skin, PicSkipWind);
    QRegion region;
    // Pressed: one scale step right and down.
    skin->drawButton(&panel, 1, 4, true, region);
    EXPECT_TRUE(showsCell(panel.toImage(), QPoint(260, 60), wind, QRect(0, 0, 48, 30)));
    // The 48 x 30 cell plus the two pixels of the pressed shift, so one repaint covers both
    // positions of the button.
    EXPECT_EQ(region, QRegion(QRect(258, 58, 50, 32)));
    skin->drawButton(&panel, 1, 4, false, region);
    EXPECT_TRUE(showsCell(panel.toImage(), QPoint(258, 58), wind, QRect(0, 0, 48, 30)));
    // The stop, volume and display-off cells.
    skin->drawButton(&panel, 1, 1, false, region);
    // The sheet holds its buttons in rows of 30 pixels at this scale, and stop uses the second.
    EXPECT_TRUE(showsCell(panel.toImage(), QPoint(206, 58), wind, QRect(0, 30, 48, 30)));
    skin->drawButton(&panel, 1, 2, false, region);
    // The volume sheet holds two cells side by side; button 2 uses the right one, from x 16.
    EXPECT_TRUE(showsCell(panel.toImage(), QPoint(572, 58), sheetOf(*skin, PicVolume), QRect(16, 0, 16, 30)));
    skin->drawButton(&panel, 1, 7, false, region);
    EXPECT_TRUE(
        showsCell(panel.toImage(), QPoint(40, 64), sheetOf(*skin, PicDisplayOff), QRect(0, 0, 46, 24)));

    // Nothing for the playing area, nothing at all for id 8.
    QPixmap untouched = panelOf(*skin, QSize(640, 480));
    QRegion none;
    // Every id from 0 to 9 is tried on the playing area, and all share one region, so a single
    // stray report would show.
    for (int id = 0; id < 10; ++id)
        skin->drawButton(&untouched, 0, id, false, none);
    skin->drawButton(&untouched, 1, 8, true, none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(untouched.toImage(), before);
}

// Every pixel an operation changes lies in the region it reports, so the caller's repaint of
// that region shows everything drawn.
TEST(DefaultSkinDraw, ReportedRegionHoldsEveryChange)
{
    struct Op {
        const char* name;
        // Picks the pixmap the operation draws on: 1 for the panel, anything else for the playing
        // area.
        int area;
        std::function<void(DefaultSkin&, QPixmap*, QRegion&)> draw;
    };
    static const Op ops[] = {
        { "play mode", 1, [](DefaultSkin& k, QPixmap* p, QRegion& r) { k.drawPlayMode(p, 1, 1, 4, r); } },
        { "buttons", 1,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                // Even ids are drawn pressed and odd ones released, so the shifted and the plain
                // position are both covered.
                for (int id = 0; id < 10; ++id)
                    k.drawButton(p, 1, id, id % 2 == 0, r);
            } },
        { "panel time", 1,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) { k.drawPlayTime(p, 1, 754, 123, r); } },
        { "volume", 1, [](DefaultSkin& k, QPixmap* p, QRegion& r) { k.drawVolume(p, 1, 70, r); } },
        { "panel text", 1,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                MediaInfo m;
                m.title = QStringLiteral("長い題名の歌がここにあり、まだまだ続いていきます");
                m.artist = QStringLiteral("Artist");
                CodecInfo c;
                int scroll = 0;
                k.drawMediaInfo(p, 1, m, c, scroll, r, nullptr, true);
                // Forty steps go well past the ten during which the text rests, so moving text is
                // covered too.
                for (int i = 0; i < 40; ++i)
                    k.drawMediaInfoTimer(p, 1, r);
            } },
        { "area text", 0,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                MediaInfo m;
                m.title = QStringLiteral("Title that is much wider than its place on the screen");
                MusicInfo music;
                music.rate = 4;
                music.comment = QStringLiteral("コメントがとても長くて場所に入りきらない場合");
                CodecInfo c;
                int scroll = 0;
                k.drawMediaInfo(p, 0, m, c, scroll, r, &music, true);
                // The second call draws the same tune as one outside the library, so the clearing
                // of the comment line must be reported as well.
                k.drawMediaInfo(p, 0, m, c, scroll, r, &music, false);
            } },
        { "knob and number", 0,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                k.drawPlayTime(p, 0, 100, 99, r);
                // Five digits on both sides, 12345 and 99999, make the text wider than the usual
                // four-digit padding.
                k.drawPlayIndex(p, 0, 99999, 12344, r);
            } },
        { "upcoming", 0,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                // Descending letters and overlong titles push ink towards the edges of the lines,
                // where it could leave the reported region.
                const QStringList titles = { QStringLiteral("Gjpqy descending letters and a long tail\t1"),
                    QStringLiteral("とても長い題名の歌がここにあり続きます\t2"), QStringLiteral("Third\t3") };
                k.drawNextFile(p, 0, r, titles, true, true, 2);
                k.setNextTitle(p, 0, r, titles, 0);
            } },
        { "effect", 0,
            [](DefaultSkin& k, QPixmap* p, QRegion& r) {
                // A very tall image shrinks to a narrow strip, 20 x 120 at scale 1, which leaves
                // wide margins to clear and report.
                QImage image(50, 300, QImage::Format_RGB32);
                image.fill(Qt::yellow);
                MediaInfo m;
                k.drawEffectImage(p, 0, &image, r, m);
            } },
    };
    for (const QSize window : kWindows) {
        for (const Op& op : ops) {
            SCOPED_TRACE(trace(window).toStdString() + " " + op.name);
            auto skin = makeSkin(window, true);
            // The helpers give the right size; the background they draw is covered by the fill
            // that follows.
            QPixmap pixmap = op.area == 1 ? panelOf(*skin, window) : areaOf(*skin, window);
            // A marked canvas shows a missing clear as well as stray ink.
            pixmap.fill(QColor(1, 2, 3));
            const QImage before = pixmap.toImage();
            QRegion region;
            op.draw(*skin, &pixmap, region);
            const QImage after = pixmap.toImage();
            // Counting the stray pixels gives one failure with a number for each operation and
            // window, instead of one for each pixel.
            int stray = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (after.pixel(x, y) != before.pixel(x, y) && !region.contains(QPoint(x, y)))
                        ++stray;
            EXPECT_EQ(stray, 0);
        }
    }
}

} // namespace
