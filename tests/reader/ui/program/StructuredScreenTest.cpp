// Structured books with pictures seen from outside, as a reader sees them: the real lumenReader on
// its own X server (the test command runs this driver under xvfb-run) with a window manager, keys
// and the pointer sent with xdotool, the screen read with import. Books are written by tlfwrite
// from the manifests under tests/data/books.
//
// Pictures floated to a side have text beside them on the screen, in all four layout modes, and
// PageDown then PageUp show exactly the pages render-page draws for those pages, so the pages back
// start where the pages forward did. A picture larger than the screen, shown a view at a time on
// its page, is seen whole in the enlarged view opened with a long press: dragged one way and the
// other, both of its far corners come to the screen's margins.
//
// The frame's place in its window comes from the program's debug lines ("frame=WxH+X+Y"), the
// window's place on the screen from xwininfo. Every wait polls the screen until it shows what is
// expected; the time limit only ends a test that fails.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/ui/program/PixelCompare.h"
#include "tests/reader/ui/program/ReaderOnScreen.h"
#include "tests/support/xserver/DriverProcess.h"
#include "tests/support/xserver/TestWindowManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace readeronscreen;

// Times a page is drawn anew for a new frame size within one wait.
constexpr int kMaxRenders = 4;

bool isWhite(QRgb c)
{
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

bool isDark(QRgb c)
{
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

// A pixel of a picture: coloured, where text is black or grey.
bool isColoured(QRgb c)
{
    const int high = std::max({ qRed(c), qGreen(c), qBlue(c) });
    const int low = std::min({ qRed(c), qGreen(c), qBlue(c) });
    return high - low > 40;
}

// Lines of the page (rows in horizontal writing, columns in vertical writing) that hold a
// picture and, apart from it by a few pixels along the line, dark text.
int linesWithTextBesideAPicture(const QImage& page, bool vertical)
{
    const int lines = vertical ? page.width() : page.height();
    const int along = vertical ? page.height() : page.width();
    const auto at = [&](int line, int a) { return vertical ? page.pixel(line, a) : page.pixel(a, line); };
    int count = 0;
    for (int line = 0; line < lines; ++line) {
        int lastColoured = -1000;
        bool picture = false;
        bool text = false;
        for (int a = 0; a < along; ++a) {
            const QRgb c = at(line, a);
            if (isColoured(c)) {
                picture = true;
                lastColoured = a;
            } else if (isDark(c) && a - lastColoured > 4) {
                // Beyond the picture's black frame; text before a picture is found on the way back.
                bool nearAhead = false;
                for (int b = a + 1; b < std::min(along, a + 5) && !nearAhead; ++b)
                    nearAhead = isColoured(at(line, b));
                text = text || !nearAhead;
            }
        }
        count += picture && text ? 1 : 0;
    }
    return count;
}

class StructuredOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        offscreenDriverApplication("ui_structured_screen_test");
        windowManager.start();
    }

    static void TearDownTestSuite() { windowManager.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        ASSERT_TRUE(QDir().mkpath(home + "/Documents/Book_Files"));
        mounts = root.filePath("mounts");
        QFile table(mounts);
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        ASSERT_TRUE(windowManager.ensureUp())
            << "no window manager: " << windowManager.errors().toStdString();
    }

    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(10000);
        }
    }

    // The book of a manifest under tests/data/books, written by tlfwrite into the book folder.
    void writeBook(const QString& manifest, const QString& name)
    {
        book = home + "/Documents/Book_Files/" + name;
        const auto written = run(envPath("LUMEN_BINARY_DIR") + "/bin/tlfwrite",
            { book, envPath("LUMEN_SOURCE_DIR") + "/tests/data/books/" + manifest });
        ASSERT_TRUE(written && QFile::exists(book)) << "tlfwrite failed on " << manifest.toStdString();
    }

    // The settings the program starts with: render-page's display font, the layout mode, and the
    // book to resume. Written by the engine's own settings code.
    void writeSettings(int layoutMode)
    {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", fontFolder().toLocal8Bit());
        ASSERT_TRUE(engineStart());
        scanDisplayFonts();
        QStringList families;
        ASSERT_GE(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
        engine().theSettings->layoutMode = layoutMode;
        addRecentBook(QFile::encodeName(book).constData());
        ASSERT_TRUE(saveSettings(false, false));
        engineStop();
    }

    void startProgram()
    {
        program = startReader(home, mounts, root.path(), {});
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(waitFor([] { return mainWindowOnScreen().has_value(); })) << "no window";
        // Keys and taps go to the active window: one sent before the window manager has made the
        // program's window active is lost.
        ASSERT_TRUE(waitFor([] {
            const auto active = run("xdotool", { "getactivewindow" });
            return active && !active->trimmed().isEmpty() && visibleWindows().contains(active->trimmed());
        })) << "the program's window never became active";
    }

    void endProgram()
    {
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(60000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }

    // The frame on the screen, from the debug lines so far.
    std::optional<QRect> frameOnScreen()
    {
        QFile err(root.filePath("program.err"));
        if (!err.open(QIODevice::ReadOnly))
            return std::nullopt;
        errors = err.readAll();
        return readeronscreen::frameOnScreen(errors);
    }

    // The X server's screenshot cut to the frame; null when either could not be had.
    QImage shownFrame(QRect* frame = nullptr) { return readeronscreen::shownFrame(frameOnScreen(), frame); }

    static QString pageKey(QSize size, int mode, int page)
    {
        return QString("%1-%2-%3x%4").arg(mode).arg(page).arg(size.width()).arg(size.height());
    }

    // render-page's page of the book at this size; null when it failed.
    QImage renderedPage(QSize size, int mode, int page)
    {
        const QString key = pageKey(size, mode, page);
        if (rendered.count(key))
            return rendered[key];
        const QString png = root.filePath("page-" + key + ".png");
        const auto done = run(envPath("LUMEN_BINARY_DIR") + "/bin/render-page",
            { book, png, "--mode", QString::number(mode), "--fonts", fontFolder(), "--size",
                QString("%1x%2").arg(size.width()).arg(size.height()), "--page", QString::number(page) },
            120000);
        const QImage image = done ? QImage(png).convertToFormat(QImage::Format_RGB32) : QImage();
        rendered[key] = image;
        return image;
    }

    // Waits until the frame shows render-page's page; returns the frame as shown.
    QImage expectPage(int mode, int page, const std::string& step)
    {
        SCOPED_TRACE(step);
        QImage shown;
        QImage expected;
        int differing = -1;
        bool matched = false;
        int renders = 0;
        QDeadlineTimer deadline(kShowLimitMs);
        for (;;) {
            QRect frame;
            shown = shownFrame(&frame);
            if (!shown.isNull()) {
                const bool drawnBefore = rendered.count(pageKey(frame.size(), mode, page)) > 0;
                expected = renderedPage(frame.size(), mode, page);
                // Drawing the page takes a while on a loaded machine: the screenshot taken before
                // is stale, and that time is not the program's, so the wait starts again from a
                // fresh look.
                if (!drawnBefore && renders++ < kMaxRenders) {
                    deadline.setRemainingTime(kShowLimitMs);
                    continue;
                }
                differing = differingPixels(shown, expected);
                if (differing == 0) {
                    matched = true;
                    break;
                }
            }
            if (deadline.hasExpired())
                break;
            QThread::msleep(kPollPauseMs);
        }
        if (!matched) {
            const QString prefix
                = envPath("LUMEN_BINARY_DIR") + "/ui_structured_screen_" + QString::fromStdString(step);
            shown.save(prefix + "_shown.png");
            expected.save(prefix + "_expected.png");
        }
        EXPECT_TRUE(matched) << differing << " pixels differ from render-page's page " << page
                             << "; the program said:\n"
                             << errors.right(1500).toStdString();
        return shown;
    }

    static void keys(const QStringList& names) { ASSERT_TRUE(sendKeys(names)); }

    // A drag of the pointer with its button held, in steps, from one point of the screen to another.
    static void drag(QPoint from, QPoint to)
    {
        QStringList arguments { "mousemove", QString::number(from.x()), QString::number(from.y()),
            "mousedown", "1" };
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            arguments << "mousemove" << QString::number(at.x()) << QString::number(at.y());
        }
        arguments << "mouseup"
                  << "1";
        ASSERT_TRUE(run("xdotool", arguments));
    }

    static void saveShot(const QImage& image, const std::string& name)
    {
        image.save(
            envPath("LUMEN_BINARY_DIR") + "/ui_structured_screen_" + QString::fromStdString(name) + ".png");
    }

    static inline TestWindowManager windowManager;
    QTemporaryDir root;
    QString home;
    QString mounts;
    QString book;
    std::unique_ptr<QProcess> program;
    QByteArray errors;
    std::map<QString, QImage> rendered;
};

TEST_F(StructuredOnScreen, FloatsHaveTextBesideThemAndPagesBackAreThePagesForward)
{
    writeBook("floats/book.json", "NIWA.TLF");
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const std::string name = "floats_mode" + std::to_string(mode);
        writeSettings(mode);
        startProgram();
        const QImage first = expectPage(mode, 1, name);
        saveShot(first, name);
        // On the first page a picture shares lines with text, in rows of horizontal writing and
        // columns of vertical writing.
        const bool vertical = mode == 0 || mode == 2;
        EXPECT_GT(linesWithTextBesideAPicture(first, vertical), 20);
        // As far forward as the book goes (two or three pages), then back to the first page.
        QRect frame;
        ASSERT_FALSE(shownFrame(&frame).isNull());
        const int pages = renderedPage(frame.size(), mode, 3) == renderedPage(frame.size(), mode, 2) ? 2 : 3;
        for (int page = 2; page <= pages; ++page) {
            keys({ "Next" });
            expectPage(mode, page, name + "_forward" + std::to_string(page));
        }
        for (int page = pages - 1; page >= 1; --page) {
            keys({ "Prior" });
            expectPage(mode, page, name + "_back" + std::to_string(page));
        }
        endProgram();
    }
}

TEST_F(StructuredOnScreen, APictureLargerThanTheScreenIsSeenWholeInTheEnlargedView)
{
    writeBook("large/book.json", "OOKINA.TLF");
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const std::string name = "large_mode" + std::to_string(mode);
        writeSettings(mode);
        startProgram();
        expectPage(mode, 1, name);
        // The picture's first view on its page.
        keys({ "Next" });
        const QImage onPage = expectPage(mode, 2, name + "_page");
        saveShot(onPage, name + "_page");
        QRect frame;
        ASSERT_FALSE(shownFrame(&frame).isNull());
        const QRect pageFrame = frame;
        // The page is in its window: an earlier run that ended with the view shown left the
        // reader's own window state in the settings, not the view's full screen.
        const auto geometry = run("xdotool", { "getdisplaygeometry" });
        ASSERT_TRUE(geometry);
        const QList<QByteArray> sides = geometry->trimmed().split(' ');
        ASSERT_EQ(sides.size(), 2);
        EXPECT_LT(pageFrame.height(), sides[1].toInt()) << "the page starts full screen";
        const QPoint centre = frame.center();
        // The enlarged view fills the screen.
        QImage shown;
        const bool enlarged = longPress(centre, [&] {
            shown = shownFrame(&frame);
            return !shown.isNull() && frame.size() != pageFrame.size()
                && !isWhite(shown.pixel(frame.width() / 2, frame.height() / 2));
        });
        saveShot(shown, name + "_view");
        ASSERT_TRUE(enlarged) << "no enlarged view (frame " << frame.width() << "x" << frame.height() << ")";
        // Dragged towards the top left, then left, then up: the picture's bottom-right corner
        // comes to the margins; the other way its top-left corner does. Both margins show white
        // beside the picture's last pixels.
        const int w = frame.width();
        const int h = frame.height();
        const QPoint nearCorner = frame.topLeft() + QPoint(60, 60);
        const QPoint farCorner = frame.topLeft() + QPoint(w - 60, h - 80);
        const QPoint middle = frame.topLeft() + QPoint(w / 2, h / 2);
        struct Corner {
            const char* name;
            QPoint toward; // where each drag goes
            QPoint from;
            QPoint margin[2]; // inside the white margins, away from the label and the close box
            QPoint inside[2]; // on the picture beside them
        };
        const Corner corners[] = {
            { "bottom_right", nearCorner, farCorner, { { w - 6, h / 3 }, { w / 4, h - 6 } },
                { { w - 30, h / 3 }, { w / 4, h - 30 } } },
            { "top_left", farCorner, nearCorner, { { 6, h / 3 }, { w / 4, 6 } },
                { { 30, h / 3 }, { w / 4, 30 } } },
        };
        for (const Corner& corner : corners) {
            SCOPED_TRACE(corner.name);
            for (int i = 0; i < 4; ++i)
                drag(corner.from, corner.toward);
            for (int i = 0; i < 4; ++i)
                drag(QPoint(corner.from.x(), middle.y()), QPoint(corner.toward.x(), middle.y()));
            for (int i = 0; i < 4; ++i)
                drag(QPoint(middle.x(), corner.from.y()), QPoint(middle.x(), corner.toward.y()));
            const bool reached = waitFor([&] {
                shown = shownFrame(&frame);
                if (shown.isNull() || frame.size() != QSize(w, h))
                    return false;
                for (int k = 0; k < 2; ++k) {
                    if (!isWhite(shown.pixel(corner.margin[k])) || isWhite(shown.pixel(corner.inside[k])))
                        return false;
                }
                return true;
            });
            saveShot(shown, name + "_" + corner.name);
            EXPECT_TRUE(reached) << "the picture's " << corner.name << " corner did not come to the margins";
        }
        endProgram();
    }
}

} // namespace
