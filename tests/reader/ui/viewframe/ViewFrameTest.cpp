// The viewer frame with a real plain-text book: the first page in the page image and on screen,
// the holding turn and its pointer mapping, keys, long presses, the popup's choice, the return to
// the list, and a book whose card went away.
#include "FrameFixture.h"

#include "reader/engine/commands/Dispatcher.h"

#include <QFileInfo>
#include <QTransform>

#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/state/ReaderEngine.h"

namespace frame_test {
namespace {

// The page drawn straight by the engine into an image of the frame's page size.
QImage directRender(ViewFrame& frame)
{
    QImage direct(frame.pageImage().size(), QImage::Format_RGB32);
    direct.fill(rgbToColor(engine().currentBackgroundColour));
    currentDrawContext()->setDevice(&direct);
    redrawPage(0);
    currentDrawContext()->end(true);
    currentDrawContext()->setDevice(&frame.pageImage());
    return direct;
}

struct SpiedInput {
    std::vector<int> keys;
    std::vector<QPoint> points; // page image coordinates
    std::vector<int> kinds;
};
SpiedInput spied;

void spyKey(int key)
{
    spied.keys.push_back(key);
}

int spyPointer(int x, int y, int kind)
{
    spied.points.emplace_back(x, y);
    spied.kinds.push_back(kind);
    return 1;
}

TEST_F(FrameTest, FirstPageMatchesDirectRenderInEveryMode)
{
    struct Case {
        Layout layout;
        QSize pageSize;
    };
    const Case cases[] = {
        { { 480, 640, 0, 0 }, { 480, 640 } },
        { { 480, 640, 1, 0 }, { 640, 480 } },
        { { 480, 640, 2, 0 }, { 640, 480 } },
        { { 480, 640, 3, 0 }, { 480, 640 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.layoutMode);
        frame->closeDocument();
        configure(c.layout);
        ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
        EXPECT_TRUE(frame->isDocumentOpen());
        EXPECT_EQ(frame->pageImage().size(), c.pageSize);
        EXPECT_EQ(QSize(engine().viewWidth, engine().viewHeight), c.pageSize);
        EXPECT_EQ(currentPageOffset(), 0);

        const QImage shown = grabbed();
        EXPECT_GT(inkCount(frame->pageImage()), 1000);
        EXPECT_EQ(shown, frame->shownPage().convertToFormat(QImage::Format_RGB32));
        if (std::getenv("FRAME_TEST_DUMP"))
            std::fprintf(stderr, "spacing %d step %d lines %d chars %d font %d cell %dx%d\n",
                engine().theSettings->lineSpacing, engine().pageMetrics.lineStep,
                engine().pageMetrics.linesPerPage, engine().pageMetrics.charsPerLine,
                engine().theSettings->fontSize, engine().fontCellWidth, engine().fontCellHeight);
        const QImage direct = directRender(*frame);
        EXPECT_EQ(direct, frame->pageImage());
        if (std::getenv("FRAME_TEST_DUMP")) {
            direct.save(QStringLiteral("/tmp/vf-direct-%1.png").arg(c.layout.layoutMode));
            frame->pageImage().save(QStringLiteral("/tmp/vf-page-%1.png").arg(c.layout.layoutMode));
            shown.save(QStringLiteral("/tmp/vf-shown-%1.png").arg(c.layout.layoutMode));
        }
    }
}

// Which 16 x 16 blocks of an image hold ink: a page's shape, blind to the one-pixel offsets by
// which the engine's turned glyph cells may differ from upright ones.
std::vector<bool> inkBlocks(const QImage& image)
{
    constexpr int block = 16;
    const QRgb paper = image.pixel(image.width() - 1, image.height() - 1);
    std::vector<bool> blocks;
    for (int by = 0; by + block <= image.height(); by += block)
        for (int bx = 0; bx + block <= image.width(); bx += block) {
            bool ink = false;
            for (int y = by; y < by + block && !ink; ++y)
                for (int x = bx; x < bx + block && !ink; ++x)
                    ink = image.pixel(x, y) != paper;
            blocks.push_back(ink);
        }
    return blocks;
}

double agreement(const QImage& a, const QImage& b)
{
    const std::vector<bool> blocksA = inkBlocks(a);
    const std::vector<bool> blocksB = inkBlocks(b);
    if (blocksA.size() != blocksB.size() || blocksA.empty())
        return 0.0;
    int same = 0;
    for (std::size_t i = 0; i < blocksA.size(); ++i)
        same += blocksA[i] == blocksB[i] ? 1 : 0;
    return static_cast<double>(same) / static_cast<double>(blocksA.size());
}

TEST_F(FrameTest, TurnedModesShowThePageUpright)
{
    // A page of the same geometry drawn upright by the engine (mode 3 for horizontal writing,
    // mode 0 for vertical) is what a turned mode (1, 2) must show once turned.
    struct Case {
        int turnedMode;
        int uprightMode;
    };
    for (const Case c : { Case { 1, 3 }, Case { 2, 0 } }) {
        SCOPED_TRACE(c.turnedMode);
        frame->closeDocument();
        configure({ 640, 480, c.uprightMode, 0 });
        ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
        grabbed();
        const QImage upright = frame->pageImage().copy();

        frame->closeDocument();
        configure({ 640, 480, c.turnedMode, 0 });
        ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
        EXPECT_EQ(frame->pageImage().size(), QSize(480, 640));
        const QImage shown = grabbed();
        ASSERT_EQ(shown.size(), QSize(640, 480));
        const double turnedRight = agreement(shown, upright);
        const double turnedWrong
            = agreement(frame->pageImage().transformed(QTransform().rotate(-90)), upright);
        if (std::getenv("FRAME_TEST_DUMP"))
            std::fprintf(stderr, "agreement %f wrong %f\n", turnedRight, turnedWrong);
        EXPECT_GT(turnedRight, 0.95);
        // The page turned the other way round does not pass for upright.
        EXPECT_LT(turnedWrong, 0.9);
        if (std::getenv("FRAME_TEST_DUMP")) {
            upright.save(QStringLiteral("/tmp/vf-upright-%1.png").arg(c.uprightMode));
            shown.save(QStringLiteral("/tmp/vf-turned-%1.png").arg(c.turnedMode));
        }
    }
}

TEST_F(FrameTest, PressesInTurnedModesMapBackToPageCoordinates)
{
    struct Case {
        int layoutMode;
        QPoint frameAt;
        QPoint pageAt;
    };
    // Frame 640 x 480; turned pages are 480 x 640 and shown a quarter clockwise.
    const Case cases[] = {
        { 0, { 10, 20 }, { 10, 20 } },
        { 3, { 10, 20 }, { 10, 20 } },
        { 1, { 10, 20 }, { 20, 629 } },
        { 2, { 10, 20 }, { 20, 629 } },
        { 2, { 639, 0 }, { 0, 0 } },
        { 1, { 0, 479 }, { 479, 639 } },
    };
    setEngineInputSinks(spyKey, spyPointer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutMode);
        frame->closeDocument();
        configure({ 640, 480, c.layoutMode, 0 });
        ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
        grabbed(); // a paint through the engine lets presses through
        spied = {};
        sendMouse(QEvent::MouseButtonPress, c.frameAt);
        sendMouse(QEvent::MouseButtonRelease, c.frameAt);
        ASSERT_EQ(spied.points.size(), 2U);
        EXPECT_EQ(spied.points[0], c.pageAt);
        EXPECT_EQ(spied.kinds, (std::vector<int> { 0, 2 }));
        EXPECT_EQ(ViewFrame::pageToFrame(c.pageAt, frame->pageImage().size(), c.layoutMode), c.frameAt);
    }
}

TEST_F(FrameTest, KeysTurnPages)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    const QImage first = grabbed();
    sendKey(Qt::Key_PageDown);
    const std::int64_t second = currentPageOffset();
    EXPECT_GT(second, 0);
    EXPECT_NE(grabbed(), first);
    // A desktop shortcut is no page key.
    sendKey(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(currentPageOffset(), second);
    sendKey(Qt::Key_PageUp);
    EXPECT_EQ(currentPageOffset(), 0);
    EXPECT_EQ(grabbed(), first);
}

TEST_F(FrameTest, KeysAreDroppedWhileAButtonIsDownOrEventsArePumped)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    grabbed();
    setEngineInputSinks(spyKey, spyPointer);
    spied = {};
    sendMouse(QEvent::MouseButtonPress, { 100, 100 });
    sendKey(Qt::Key_PageDown);
    sendMouse(QEvent::MouseButtonRelease, { 100, 100 });
    EXPECT_TRUE(spied.keys.empty());
    viewerUi().keyInputBlocked = 1;
    sendKey(Qt::Key_PageDown);
    viewerUi().keyInputBlocked = 0;
    EXPECT_TRUE(spied.keys.empty());
    sendKey(Qt::Key_PageDown);
    EXPECT_EQ(spied.keys, (std::vector<int> { 0x1017 }));
}

TEST_F(FrameTest, LongPressOpensThePopupUnlessThePressMoves)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    grabbed();
    setEngineInputSinks(spyKey, spyPointer);

    // Moved 9 pixels in either axis: no popup, even well after the long-press time.
    for (const QPoint moved : { QPoint(109, 100), QPoint(100, 109) }) {
        sendMouse(QEvent::MouseButtonPress, { 100, 100 });
        sendMouse(QEvent::MouseMove, moved);
        waitFor([] { return false; }, 3 * kLongPressMs / 2);
        EXPECT_EQ(activePopup, nullptr);
        sendMouse(QEvent::MouseButtonRelease, moved);
    }

    // Moved 8: the popup opens at the press point, and the release that ends the press keeps it.
    sendMouse(QEvent::MouseButtonPress, { 100, 100 });
    sendMouse(QEvent::MouseMove, { 108, 108 });
    ASSERT_TRUE(waitFor([] { return activePopup != nullptr; }));
    EXPECT_EQ(activePopup->itemCount(), 12);
    EXPECT_TRUE(activePopup->isVisible());
    sendMouse(QEvent::MouseButtonRelease, { 108, 108 });
    EXPECT_NE(activePopup, nullptr);
    // The next tap outside closes it.
    sendMouse(QEvent::MouseButtonPress, { 400, 600 });
    sendMouse(QEvent::MouseButtonRelease, { 400, 600 });
    EXPECT_EQ(activePopup, nullptr);
    settle();
}

TEST_F(FrameTest, PopupChoiceBecomesACommand)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    grabbed();
    sendKey(Qt::Key_Menu);
    ASSERT_NE(activePopup, nullptr);
    PopupList* list = activePopup;
    ASSERT_EQ(list->itemCount(), 12);
    EXPECT_EQ(list->item(5).text, QStringLiteral("最後へ"));
    // The menu key again closes it (a toggle); once more opens it.
    sendKey(Qt::Key_Menu, Qt::NoModifier, list);
    EXPECT_EQ(activePopup, nullptr);
    settle();
    sendKey(Qt::Key_Menu);
    ASSERT_NE(activePopup, nullptr);
    list = activePopup;
    for (int i = 0; i < 6; ++i)
        sendKey(Qt::Key_Down, Qt::NoModifier, list);
    EXPECT_EQ(list->current(), 5);
    sendKey(Qt::Key_Return, Qt::NoModifier, list);
    EXPECT_EQ(activePopup, nullptr);
    // The choice arrives as PopupChoiceEvent and runs command 2: the last page.
    ASSERT_TRUE(waitFor([] { return currentPageOffset() > 0; }));
    settle();
}

TEST_F(FrameTest, PopupDoesNotOutliveTheBookOrTheFrameSize)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    grabbed();
    showViewerPopup(0, false);
    ASSERT_NE(activePopup, nullptr);
    frame->resize(500, 640);
    EXPECT_EQ(activePopup, nullptr);
    settle();
    showViewerPopup(0, false);
    ASSERT_NE(activePopup, nullptr);
    frame->closeDocument();
    EXPECT_EQ(activePopup, nullptr);
    settle();
    // The single-row popup is recorded like any other, so it can be closed too.
    showBackPopup(cmdLeaveBookInfo);
    ASSERT_NE(activePopup, nullptr);
    EXPECT_EQ(activePopup->itemCount(), 1);
    closeActivePopup();
    EXPECT_EQ(activePopup, nullptr);
    settle();
}

TEST_F(FrameTest, CloseFromThePopupReturnsToTheBooksFolder)
{
    configure({});
    const QString folder = home + "/Documents/Book_Files";
    const QString book = folder + "/HOSHIZORA.TXT";
    ASSERT_TRUE(QFile::copy(sampleBook("HOSHIZORA.TXT"), book));
    ASSERT_TRUE(open(book));
    EXPECT_EQ(frame->bookPathIfOpen(), book);
    grabbed();
    sendKey(Qt::Key_Menu);
    ASSERT_NE(activePopup, nullptr);
    PopupList* list = activePopup;
    sendKey(Qt::Key_Down, Qt::NoModifier, list);
    sendKey(Qt::Key_Return, Qt::NoModifier, list);
    ASSERT_TRUE(waitFor([this] { return !host.listsShown.empty(); }));
    EXPECT_EQ(host.listsShown.back().folder, folder);
    EXPECT_EQ(host.listsShown.back().book, book);
    EXPECT_FALSE(frame->isDocumentOpen());
    EXPECT_EQ(QString::fromLocal8Bit(engine().theSettings->bookPath), folder + "/");
    EXPECT_TRUE(frame->bookPathIfOpen().isEmpty());
    EXPECT_TRUE(frame->recordedBookPath().isEmpty());
}

TEST_F(FrameTest, BookWhoseCardWentAwayCloses)
{
    configure({});
    const QString card = root.path() + "/card/Documents/Book_Files";
    ASSERT_TRUE(QDir().mkpath(card));
    const QString book = card + "/KISSATEN.TXT";
    ASSERT_TRUE(QFile::copy(sampleBook("KISSATEN.TXT"), book));
    ASSERT_TRUE(open(book));
    EXPECT_FALSE(frame->closeBookIfGone());
    EXPECT_TRUE(frame->isDocumentOpen());

    ASSERT_TRUE(QDir(root.path() + "/card").removeRecursively());
    EXPECT_TRUE(frame->closeBookIfGone());
    EXPECT_FALSE(frame->isDocumentOpen());
    ASSERT_EQ(host.listsShown.size(), 1U);
    EXPECT_EQ(host.listsShown[0].folder, card);
    EXPECT_FALSE(frame->closeBookIfGone());
}

TEST_F(FrameTest, BookThatFailsToOpenLeavesNoBookAndNoBar)
{
    configure({ 480, 640, 0, 1 });
    EXPECT_FALSE(open(home + "/missing.TXT"));
    EXPECT_FALSE(frame->isDocumentOpen());
    EXPECT_FALSE(frame->scrollBar()->isVisible());
    // A new frame size without a book recomputes the page but shows no bar.
    frame->resize(400, 600);
    settle();
    EXPECT_FALSE(frame->scrollBar()->isVisible());
    ASSERT_TRUE(open(sampleBook("KOTOBA.TLK")));
    EXPECT_TRUE(frame->scrollBar()->isVisible());
    frame->closeDocument();
    EXPECT_FALSE(frame->scrollBar()->isVisible());
}

TEST_F(FrameTest, RedrawEventRepaintsOnlyWhenASwitchIsPending)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    grabbed();
    viewerUi().pageReady = 0;
    RedrawEvent redraw;
    QCoreApplication::sendEvent(frame.get(), &redraw);
    EXPECT_EQ(viewerUi().pageReady, 0);

    // The full-screen switch: painting waits for the RedrawEvent it posts.
    toggleFullScreen();
    EXPECT_EQ(viewerUi().redrawPending, 1);
    EXPECT_TRUE(host.fullScreen);
    ASSERT_TRUE(waitFor([] { return viewerUi().redrawPending == 0; }));
    EXPECT_EQ(viewerUi().pageReady, 1);
}

TEST_F(FrameTest, EngineTimerTicksThroughTheFrame)
{
    configure({});
    static int ticks = 0;
    ticks = 0;
    const int id = frame->startEngineTimer(10, [] { ++ticks; });
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([] { return ticks >= 2; }));
    frame->stopEngineTimer(id);
    const int after = ticks;
    waitFor([] { return false; }, 50);
    EXPECT_EQ(ticks, after);
}

} // namespace
} // namespace frame_test

namespace frame_test {
namespace {

TEST_F(FrameTest, ChangingToATurnedLayoutTurnsThePageImage)
{
    configure({ 480, 640, 0, 1 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    engineCommand(cmdLayoutMode1);
    settle();
    EXPECT_EQ(engine().theSettings->layoutMode, 1);
    EXPECT_EQ(frame->pageImage().size(), QSize(640, 480));
    EXPECT_EQ(QSize(engine().viewWidth, engine().viewHeight), QSize(640, 480));
    // The page was laid out again for the turned image: the same page drawn straight matches.
    EXPECT_EQ(directRender(*frame), frame->pageImage());
    // Shown upright, the bar along the bottom.
    const QRect pageArea(0, 0, 480, 640 - scrollBarWidth());
    EXPECT_EQ(grabbed().copy(pageArea), frame->shownPage().copy(pageArea));
    EXPECT_EQ(frame->scrollBar()->geometry(), QRect(0, 640 - scrollBarWidth(), 480, scrollBarWidth()));
    engineCommand(cmdLayoutMode0);
    settle();
    EXPECT_EQ(frame->pageImage().size(), QSize(480, 640));
}

TEST_F(FrameTest, FontKeysStepTheSizeOutsideBookInformation)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    const int linesAt16 = engine().pageMetrics.linesPerPage;
    sendKey(Qt::Key_Minus, Qt::ControlModifier); // already the smallest size
    EXPECT_EQ(engine().theSettings->fontSize, 16);
    sendKey(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(engine().theSettings->fontSize, 24);
    EXPECT_LT(engine().pageMetrics.linesPerPage, linesAt16);
    EXPECT_EQ(directRender(*frame), frame->pageImage());
    engine().theViewState->bookInfoMode = 1;
    sendKey(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(engine().theSettings->fontSize, 24);
    engine().theViewState->bookInfoMode = 0;
}

TEST_F(FrameTest, KeysOfTheCarryingWindowReachTheFrameAfterReparenting)
{
    // A frame made on a window and then put into a layout container still takes that window's
    // keys while it is shown.
    frame.reset();
    QWidget window;
    auto* container = new QWidget(&window);
    frame = std::make_unique<ViewFrame>(&window);
    frame->setParent(container);
    ASSERT_TRUE(frame->engineStarted());
    QStringList families;
    ASSERT_EQ(fontFamilyCatalog(families), 1);
    setFontFamily(families.at(0));
    window.resize(480, 640);
    container->resize(480, 640);
    configure({});
    window.show();
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    setEngineInputSinks(spyKey, spyPointer);
    spied = {};
    sendKey(Qt::Key_PageDown, Qt::NoModifier, &window);
    EXPECT_EQ(spied.keys, (std::vector<int> { 0x1017 }));
    frame->hide();
    sendKey(Qt::Key_PageDown, Qt::NoModifier, &window);
    EXPECT_EQ(spied.keys.size(), 1U);
    frame.reset(); // before the window that carries it
}

} // namespace
} // namespace frame_test
