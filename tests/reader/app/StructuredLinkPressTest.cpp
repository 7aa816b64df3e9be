// lumenReader wired as main wires it, on a real X server (the test command runs it under
// xvfb-run): the words of a char_id span act on every press, short or long. On the sample picture
// book's last page the gull words start and stop the gull's animation; a press held until it
// counts as long acts once, and its release is no second tap (which stopped the animation again).
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/structured/anim/FlipAnimations.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "ReaderHome.h"
#include "tests/support/xserver/ExposeWait.h"

#include "platform/widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

ReaderApplication* application()
{
    return readerTestApplication("app_structured_press_test");
}

TEST(StructuredLinkPress, GullWordsActOncePerPressShortOrLong)
{
    application();
    StructuredBookEngine structuredBooks;
    structuredBooks.install();
    setStructuredBookInfoReader(readStructuredBookListInfo);
    QTemporaryDir root;
    QString books;
    prepareReaderHome(root, &books);
    if (HasFatalFailure())
        return;
    const QString book = books + "/EHAGAKI.TLF";
    ASSERT_TRUE(QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/EHAGAKI.TLF", book));
    QStringList messages;
    platform::setMessageAnswerHook([&messages](platform::MessageKind, const QString&, const QString& text) {
        messages << text;
        return true;
    });

    auto window = std::make_unique<TTVWindow>();
    ASSERT_TRUE(window->frame->engineStarted());
    ReaderApplication::showMainWidget(window.get(), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
    window->setDocument(book);
    settle();
    ASSERT_EQ(openBook().kind(), BookKind::Structured);
    engineCommand(cmdGoEnd);
    settle();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // The gull words are the page's first span; their animation is the one named KAMOME.
    ASSERT_FALSE(shownPageRegions().spans.empty());
    const CharIdSpan gulls = shownPageRegions().spans.front();
    int slot = -1;
    for (int i = 0; i < kAnimationSlots && slot < 0; ++i)
        if (pageAnimations().slot(i).used && pageAnimations().slot(i).charId == "KAMOME")
            slot = i;
    ASSERT_GE(slot, 0);
    const auto running = [slot] { return pageAnimations().slot(slot).running; };
    ASSERT_FALSE(running());

    // A point of the frame inside the span, found through the engine's own conversions.
    ViewFrame* frame = window->frame;
    const int pitch
        = shownPageRegions().linePitch > 0 ? shownPageRegions().linePitch : engine().pageMetrics.lineStep;
    std::optional<QPoint> inside;
    for (int y = 0; y < frame->height() && !inside; ++y)
        for (int x = 0; x < frame->width() && !inside; ++x) {
            const QPoint onPage = ViewFrame::frameToPage(
                QPoint(x, y), frame->pageImage().size(), engine().theSettings->layoutMode);
            PagePoint p;
            p.x = static_cast<std::int16_t>(onPage.x());
            p.y = static_cast<std::int16_t>(onPage.y());
            touchToLayout(p);
            if (spanContainsPoint(gulls, p.x, p.y, pitch))
                inside = QPoint(x + 2, y + 2);
        }
    ASSERT_TRUE(inside.has_value());

    // Short taps: start, then stop.
    QTest::mouseClick(frame, Qt::LeftButton, {}, *inside);
    settle();
    EXPECT_TRUE(running());
    QTest::mouseClick(frame, Qt::LeftButton, {}, *inside);
    settle();
    EXPECT_FALSE(running());

    // A long press acts when it becomes long; the release leaves the animation running.
    QTest::mousePress(frame, Qt::LeftButton, {}, *inside);
    EXPECT_TRUE(waitFor(running));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, *inside);
    settle();
    EXPECT_TRUE(running());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    window.reset();
    platform::setMessageAnswerHook({});
    structuredBooks.uninstall();
    settle();
}

} // namespace
