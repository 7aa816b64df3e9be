// What the window shows follows the page image: every change the engine draws (keys, the wheel,
// taps, menu settings, a selection, fonts unloaded, automatic play, an off-screen line step)
// reaches the screen with the next paint, without anything forcing one. "The screen" is the
// window's backing store as the window system holds it, read without painting
// (QScreen::grabWindow); QWidget::grab would paint the frame anew and hide a missing repaint.
// Also the drawing context's damage hook itself.
#include "FrameFixture.h"

#include "reader/engine/geometry/LowMemory.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/menus/txtmenubar.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/fonts/FontRegistry.h"

#include <QAction>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace frame_test {
namespace {

int damageReports = 0;

void countDamage()
{
    ++damageReports;
}

// The drawing context alone: one report per paint cycle for each kind of operation on the
// device, none for drawing elsewhere, and off-screen drawing only once it is flushed.
TEST(DamageHook, FirstChangeOfTheDeviceAfterEachPaintReportsOnce)
{
    ensureApplication();
    QImage device(64, 48, QImage::Format_RGB32);
    device.fill(Qt::white);
    DrawContext context;
    context.setDevice(&device);
    context.setDamageHook(countDamage);
    struct Case {
        const char* name;
        std::function<void(DrawContext&)> draw;
    };
    const Case cases[] = {
        { "fill", [](DrawContext& c) { c.fillRect(1, 1, 5, 5, 0x102030); } },
        { "xor", [](DrawContext& c) { c.xorFillRect(1, 1, 5, 5, 0xFFFFFF); } },
        { "line", [](DrawContext& c) { c.drawLine(0, 0, 10, 10, 0x000000); } },
        { "outline", [](DrawContext& c) { c.drawRect(2, 2, 8, 8, 0x000000); } },
        { "erase", [](DrawContext& c) { c.eraseAll(); } },
        { "copy", [](DrawContext& c) { c.bitBlt(0, 0, 20, 20, 4, 0, 0xFFFFFF, true); } },
        { "image", [](DrawContext& c) { c.drawImage(3, 3, QImage(4, 4, QImage::Format_RGB32)); } },
        { "character", [](DrawContext& c) { c.drawString(3, 4, 20, QStringLiteral("字")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.acknowledgeDamage();
        damageReports = 0;
        c.draw(context);
        c.draw(context);
        context.end(true);
        EXPECT_EQ(damageReports, 1);
        EXPECT_TRUE(context.isDamagePending());
    }

    // Off-screen drawing changes nothing shown until the flush copies it onto the device.
    ::setenv("PLATFORM_MEMAVAILABLE_KB", "4194304", 1);
    const int savedWidth = engine().viewWidth;
    const int savedHeight = engine().viewHeight;
    engine().viewWidth = device.width();
    engine().viewHeight = device.height();
    context.acknowledgeDamage();
    damageReports = 0;
    ASSERT_TRUE(context.setOffscreen(true));
    context.fillRect(0, 0, 10, 10, 0x00FF00);
    EXPECT_EQ(damageReports, 0);
    context.flushOffscreen();
    EXPECT_EQ(damageReports, 1);
    context.setOffscreen(false);
    context.releaseOffscreen();

    // Another image drawn on is not the device.
    QImage other(8, 8, QImage::Format_RGB32);
    context.acknowledgeDamage();
    damageReports = 0;
    context.setDevice(&other);
    context.setDevice(nullptr);
    device.fill(Qt::black);
    EXPECT_EQ(damageReports, 0);
    engine().viewWidth = savedWidth;
    engine().viewHeight = savedHeight;
}

class RepaintTest : public FrameTest {
protected:
    // The frame as the screen holds it now.
    QImage screen() const
    {
        QWidget* window = frame->window();
        const QPoint at = frame->mapTo(window, QPoint(0, 0));
        const QImage shot = frame->screen()
                                ->grabWindow(window->winId(), at.x(), at.y(), frame->width(), frame->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        return masked(shot);
    }

    QImage shown() const { return masked(frame->shownPage().convertToFormat(QImage::Format_RGB32)); }

    // The scroll bar is a widget of its own over the page: its area is left out of comparisons.
    QImage masked(QImage image) const
    {
        if (frame->scrollBar()->isVisible()) {
            QPainter painter(&image);
            painter.fillRect(frame->scrollBar()->geometry(), Qt::black);
        }
        return image;
    }

    // Waits until the screen shows the page image; the wait only ends a test that fails.
    bool screenShowsThePage()
    {
        return waitFor([this] { return screen() == shown(); });
    }

    void wheel(int angleDelta)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, frame->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(frame.get(), &event);
    }
};

TEST_F(RepaintTest, EveryChangeOfThePageReachesTheScreen)
{
    configure({ 480, 640, 0, 0 });
    ASSERT_TRUE(open(sampleBook("TABIBITO.TXT")));
    ASSERT_TRUE(screenShowsThePage());
    txtmenubar bar;
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Mode 0 taps: the left half's third quarter turns the page (touch command 4).
    const Case cases[] = {
        { "PageDown", [this] { sendKey(Qt::Key_PageDown); } },
        { "PageUp", [this] { sendKey(Qt::Key_PageUp); } },
        { "line step (off-screen)", [this] { sendKey(Qt::Key_Left); } },
        { "tap",
            [this] {
                sendMouse(QEvent::MouseButtonPress, { 100, 400 });
                sendMouse(QEvent::MouseButtonRelease, { 100, 400 });
            } },
        { "wheel towards the reader", [this] { wheel(-kWheelNotch); } },
        { "wheel away", [this] { wheel(kWheelNotch); } },
        { "ルビ表示", [&bar] { bar.ruby[0]->trigger(); } },
        { "行間隔", [&bar] { bar.lineSpacing[0]->trigger(); } },
        { "文字間隔", [&bar] { bar.charSpacing[2]->trigger(); } },
        { "スクロール", [&bar] { bar.scrollBar->trigger(); } },
        { "縦書／横書", [&bar] { bar.tateYoko[2]->trigger(); } },
        { "selection",
            [this] {
                sendMouse(QEvent::MouseButtonPress, { 40, 60 });
                sendMouse(QEvent::MouseMove, { 200, 70 });
                sendMouse(QEvent::MouseMove, { 300, 100 });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = shown();
        c.act();
        EXPECT_NE(shown(), before) << "the page image did not change";
        EXPECT_TRUE(screenShowsThePage());
        settle();
        EXPECT_FALSE(currentDrawContext()->isDamagePending());
    }
    sendMouse(QEvent::MouseButtonRelease, { 300, 100 });
    EXPECT_TRUE(screenShowsThePage());

    // Display fonts unloaded for lack of memory: the page comes back in the fallback font.
    const QImage withDisplayFont = shown();
    unloadFontsOnLowMemory();
    EXPECT_EQ(engine().theSettings->fontChoice, 0);
    EXPECT_NE(shown(), withDisplayFont);
    EXPECT_TRUE(screenShowsThePage());

    // Automatic play reveals the page line by line on its timer.
    engine().theSettings->autoPlayInterval = 100;
    engineCommand(cmdAutoPlayLines);
    ASSERT_TRUE(isAutoPlayRunning());
    const QImage started = screen();
    EXPECT_TRUE(waitFor([&] { return screen() != started; }));
    engineCommand(cmdAutoPlayLines);
    EXPECT_FALSE(isAutoPlayRunning());
    EXPECT_TRUE(screenShowsThePage());
}

TEST_F(RepaintTest, LineStepAtTheEndKeepsTheLastPage)
{
    configure({ 480, 640, 3, 0 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    engineCommand(cmdGoEnd);
    ASSERT_TRUE(screenShowsThePage());
    const QImage last = screen();
    EXPECT_GT(inkCount(last), 1000);
    // Mode 3: Right steps one line forward, drawn off-screen; there is no line after the end.
    sendKey(Qt::Key_Right);
    settle();
    EXPECT_TRUE(screenShowsThePage());
    EXPECT_EQ(screen(), last);
}

// Line spacing chosen from the menu shows at once, and what it shows is the page the book opens
// with at that spacing.
TEST_F(RepaintTest, LineSpacingFromTheMenuShowsAtOnceAsAfterReopening)
{
    for (int mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        frame->closeDocument();
        configure({ 480, 640, mode, 0 });
        engine().theSettings->lineSpacing = 2;
        ASSERT_TRUE(open(sampleBook("TABIBITO.TXT")));
        sendKey(Qt::Key_PageDown);
        ASSERT_TRUE(screenShowsThePage());
        const QImage before = screen();
        txtmenubar bar;
        bar.lineSpacing[4]->trigger();
        EXPECT_EQ(engine().theSettings->lineSpacing, 4);
        EXPECT_TRUE(bar.lineSpacing[4]->isChecked());
        ASSERT_TRUE(screenShowsThePage());
        const QImage atOnce = screen();
        EXPECT_NE(atOnce, before);

        frame->closeDocument();
        ASSERT_TRUE(open(sampleBook("TABIBITO.TXT")));
        ASSERT_TRUE(screenShowsThePage());
        EXPECT_EQ(screen(), atOnce);
    }
}

// A window closing over part of the page (a menu) repaints that part only: in every holding it
// shows that part of the page and leaves the rest as it was.
TEST_F(RepaintTest, PartOfThePageRepaintedShowsThatPart)
{
    for (int mode : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(mode);
        frame->closeDocument();
        configure({ 480, 640, mode, 0 });
        ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
        ASSERT_TRUE(screenShowsThePage());
        const QImage before = screen();
        // The page changes behind the frame's back; then a part of the frame is exposed.
        const QImage mirrored = frame->pageImage().mirrored(true, true);
        QPainter(&frame->pageImage()).drawImage(0, 0, mirrored);
        const QRect exposed(13, 27, 101, 57);
        frame->repaint(exposed);
        settle();
        QImage wanted = before;
        QPainter(&wanted).drawImage(exposed.topLeft(), shown().copy(exposed));
        EXPECT_EQ(screen(), wanted);
    }
}

TEST_F(RepaintTest, WheelTurnsAPagePerNotch)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("TABIBITO.TXT")));
    wheel(-kWheelNotch);
    const std::int64_t second = currentPageOffset();
    EXPECT_GT(second, 0);
    // A fine wheel: half notches add up to one page.
    wheel(-kWheelNotch / 2);
    EXPECT_EQ(currentPageOffset(), second);
    wheel(-kWheelNotch / 2);
    const std::int64_t third = currentPageOffset();
    EXPECT_GT(third, second);
    // Turning back starts a new count: half a notch back turns nothing.
    wheel(kWheelNotch / 2);
    EXPECT_EQ(currentPageOffset(), third);
    wheel(2 * kWheelNotch);
    EXPECT_EQ(currentPageOffset(), 0);
    // Not while the engine pumps events.
    viewerUi().keyInputBlocked = 1;
    wheel(-kWheelNotch);
    viewerUi().keyInputBlocked = 0;
    EXPECT_EQ(currentPageOffset(), 0);
}

} // namespace
} // namespace frame_test
