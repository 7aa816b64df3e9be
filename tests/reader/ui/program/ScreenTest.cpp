// lumenReader seen from outside, as a user sees it: the real program on its own X server (the test
// command runs this driver on a private Xvfb) with a window manager, keys and the wheel sent with
// xdotool, and what it shows read from the X server's screenshot (import -window root). Nothing
// inside the program is asked to paint. PageDown shows exactly the page render-page draws for
// that page, in all four layout modes (reached through the 縦書／横書 menu), and so do PageUp,
// 行間隔 chosen from the menu and the wheel; a structured book opened from the book list pages the
// same way.
//
// The frame's place in its window comes from the program's debug lines ("frame=WxH+X+Y"), the
// window's place on the screen from xwininfo. Every wait polls the screen until it shows what is
// expected; the time limit only ends a test that fails.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/xserver/DriverProcess.h"
#include "tests/support/xserver/TestWindowManager.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "tests/reader/ui/program/PixelCompare.h"
#include "tests/reader/ui/program/ReaderOnScreen.h"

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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace readeronscreen;

// How long keys sent to the book list may take to open the book before they are sent again, and
// how often; and how long a menu may take to come up.
constexpr int kOpenLimitMs = 30000;
constexpr int kOpenAttempts = 3;
constexpr int kMenuLimitMs = kShowLimitMs;
// Times the expected pages are drawn again for a new frame size within one wait.
constexpr int kMaxRenders = 4;
constexpr char kBook[] = "TABIBITO.TXT";

QGuiApplication* application()
{
    // The driver's own Qt needs no display of its own.
    return offscreenDriverApplication("ui_program_screen_test");
}

// A page as render-page draws it: layout mode, page number from the top, line spacing level.
struct Page {
    int layoutMode = 0;
    int page = 1;
    int lineSpacing = -1;
    QString commands {}; // instead of the page: viewer commands run after the open
    // Drawn with render-page's defaults (no font folder chosen): the page of a reader's first
    // start.
    bool defaults = false;

    QString name() const
    {
        return QString("page-%1-%2-%3-%4%5")
            .arg(layoutMode)
            .arg(page)
            .arg(lineSpacing)
            .arg(commands)
            .arg(defaults ? "-defaults" : "");
    }
};

class ProgramOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application();
        // The window manager places and focuses the program's window as on a desktop; its own
        // settings come from a home of its own.
        windowManager.start();
    }

    static void TearDownTestSuite() { windowManager.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        const QString books = home + "/Documents/Book_Files";
        ASSERT_TRUE(QDir().mkpath(books));
        useBook(kBook);
        mounts = root.filePath("mounts");
        QFile table(mounts);
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        ASSERT_TRUE(windowManager.ensureUp())
            << "no window manager; it said: " << windowManager.errors().toStdString()
            << "; the screen answers: " << (run("xprop", { "-root" }) ? "yes" : "no");
    }

    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(10000);
        }
    }

    // The sample book the program opens, copied into the home's book folder.
    void useBook(const QString& name)
    {
        book = home + "/Documents/Book_Files/" + name;
        ASSERT_TRUE(QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/" + name, book));
    }

    // The settings the program starts with: the display font render-page uses (the first font of
    // the pinned font folder) and, when it resumes, the book. Written by the engine's own settings
    // code.
    void writeSettings(int layoutMode = 0, bool resume = true)
    {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", fontFolder().toLocal8Bit());
        ASSERT_TRUE(engineStart());
        scanDisplayFonts();
        QStringList families;
        ASSERT_GE(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
        engine().theSettings->layoutMode = layoutMode;
        if (resume)
            addRecentBook(QFile::encodeName(book).constData());
        ASSERT_TRUE(saveSettings(false, false));
        engineStop();
    }

    void startProgram(const QStringList& arguments = {})
    {
        program = startReader(home, mounts, root.path(), arguments);
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(waitFor([] { return mainWindowOnScreen().has_value(); })) << "no window";
        // Keys go to the active window: one sent before the window manager has made the program's
        // window active is lost.
        ASSERT_TRUE(waitFor(programWindowIsActive)) << "the program's window never became active";
    }

    // Whether the active window is one of the program's.
    static bool programWindowIsActive()
    {
        const auto active = run("xdotool", { "getactivewindow" });
        return active && !active->trimmed().isEmpty() && visibleWindows().contains(active->trimmed());
    }

    // The debug lines so far (standard error), and standard output.
    void readProgramOutput()
    {
        QFile err(root.filePath("program.err"));
        if (err.open(QIODevice::ReadOnly))
            errors = err.readAll();
        QFile out(root.filePath("program.out"));
        if (out.open(QIODevice::ReadOnly))
            output = out.readAll();
    }

    // The frame on the screen, from the debug lines so far.
    std::optional<QRect> frameOnScreen()
    {
        readProgramOutput();
        return readeronscreen::frameOnScreen(errors);
    }

    // The X server's screenshot, cut to the frame; null when either could not be had.
    QImage shownFrame(QRect* frame = nullptr) { return readeronscreen::shownFrame(frameOnScreen(), frame); }

    // render-page's pages at the frame's size, drawn side by side.
    void renderPages(QSize size, const std::vector<Page>& pages)
    {
        std::vector<std::unique_ptr<QProcess>> renderers;
        for (const Page& wanted : pages) {
            const QString png = root.filePath(wanted.name() + ".png");
            QStringList arguments { book, png, "--mode", QString::number(wanted.layoutMode), "--size",
                QString("%1x%2").arg(size.width()).arg(size.height()) };
            if (!wanted.defaults)
                arguments << "--fonts" << fontFolder();
            if (wanted.commands.isEmpty())
                arguments << "--page" << QString::number(wanted.page);
            else
                arguments << "--commands" << wanted.commands;
            if (wanted.lineSpacing >= 0)
                arguments << "--line-spacing" << QString::number(wanted.lineSpacing);
            renderers.push_back(std::make_unique<QProcess>());
            // The font folder the program has.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("PLATFORM_FONT_DIR", fontFolder());
            renderers.back()->setProcessEnvironment(environment);
            renderers.back()->start(envPath("LUMEN_BINARY_DIR") + "/bin/render-page", arguments);
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QProcess& renderer = *renderers[i];
            ASSERT_TRUE(renderer.waitForFinished(120000) && renderer.exitCode() == 0)
                << "render-page failed: " << renderer.readAllStandardError().toStdString();
            const QString png = root.filePath(pages[i].name() + ".png");
            expectedPages[pages[i].name()] = QImage(png).convertToFormat(QImage::Format_RGB32);
        }
        renderedSize = size;
    }

    // Waits until the screen shows render-page's page. The page shown before must differ from
    // it, so that only a change of the screen can pass.
    void expectShown(const Page& wanted, const std::string& step)
    {
        SCOPED_TRACE(step);
        QRect frame;
        QImage shown;
        QImage expected;
        int differing = -1;
        bool matched = false;
        int renders = 0;
        QDeadlineTimer deadline(kShowLimitMs);
        for (;;) {
            shown = shownFrame(&frame);
            // The expected pages follow the frame's size, should the window still settle. Drawing
            // them takes a while on a loaded machine: the screenshot taken before is stale, and
            // that time is not the program's, so the wait starts again from a fresh look.
            if (!shown.isNull() && renderedSize != frame.size() && renders < kMaxRenders) {
                renderPages(frame.size(), allPages);
                ++renders;
                deadline.setRemainingTime(kShowLimitMs);
                continue;
            }
            if (!shown.isNull()) {
                expected = expectedPages[wanted.name()];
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
                = envPath("LUMEN_BINARY_DIR") + "/ui_program_screen_" + QString::fromStdString(step);
            shown.save(prefix + "_shown.png");
            expected.save(prefix + "_expected.png");
        }
        const std::string said = shown.isNull()
            ? "; no frame on the screen; the program said:\n" + errors.right(2000).toStdString()
            : std::string();
        EXPECT_TRUE(matched) << differing << " pixels differ from render-page's page (frame " << frame.width()
                             << "x" << frame.height() << ")" << said;
        EXPECT_NE(expected, lastExpected) << "the step changes nothing";
        lastExpected = expected;
    }

    static void keys(const QStringList& names)
    {
        // Paced like typing; a key that opens a menu is followed by a wait for the menu, as a
        // loaded machine may take longer than any pace to show it.
        ASSERT_TRUE(sendKeys(names));
    }

    // Keys that open a menu, then a wait until one more of the program's windows is shown. The
    // wait is bounded and not an assertion: should the menu come and go unseen, the keys that
    // follow still show whether it worked.
    static void keysOpeningMenu(const QStringList& names)
    {
        const qsizetype before = visibleWindows().size();
        keys(names);
        waitFor([before] { return visibleWindows().size() > before; }, kMenuLimitMs);
    }

    // 設定 (the second menu of the bar) from the keyboard: Alt, then to 設定 and open it; then
    // `down` entries down (the disabled 文字 is passed over), into the submenu, `entry` down, and
    // choose.
    static void chooseFromSettingsMenu(int down, int entry)
    {
        keysOpeningMenu({ "alt", "Right", "Down" });
        QStringList names;
        for (int i = 0; i < down; ++i)
            names << "Down";
        names << "Right";
        keysOpeningMenu(names);
        names.clear();
        for (int i = 0; i < entry; ++i)
            names << "Down";
        names << "Return";
        keys(names);
    }

    // The main window's part of the X server's screenshot; null when either could not be had.
    static QImage shownWindow()
    {
        const std::optional<QRect> window = mainWindowOnScreen();
        const auto shot = window ? run("import", { "-window", "root", "ppm:-" }) : std::nullopt;
        if (!shot)
            return {};
        return QImage::fromData(*shot, "PPM").copy(*window).convertToFormat(QImage::Format_RGB32);
    }

    // Opens the last row of the book list with End and Return once the list has the focus and its
    // window has settled (two screenshots alike). Keys that came before the list could act on them
    // open nothing: when no book frame has been logged after a bounded wait, they are sent again.
    void openLastRowOfTheList()
    {
        ASSERT_TRUE(waitFor(programWindowIsActive)) << "the list never had the focus";
        QImage previous;
        waitFor([&previous] {
            const QImage now = shownWindow();
            const bool settled = !now.isNull() && now == previous;
            previous = now;
            return settled;
        });
        for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
            keys({ "End", "Return" });
            if (waitFor([this] { return frameOnScreen().has_value(); }, kOpenLimitMs))
                return;
        }
    }

    static inline TestWindowManager windowManager;
    QTemporaryDir root;
    QString home;
    QString book;
    QString mounts;
    std::unique_ptr<QProcess> program;
    QByteArray errors;
    QByteArray output;
    QImage lastExpected;
    // Every page the test expects, drawn once the frame's size is known.
    std::vector<Page> allPages;
    QSize renderedSize;
    std::map<QString, QImage> expectedPages;
};

// Entries of 設定: 0 お気に入り, 1 縦書／横書, 2 文字, 3 行間隔.
constexpr int kWritingDirectionEntry = 1;
constexpr int kLineSpacingEntry = 3;

TEST_F(ProgramOnScreen, PageKeysMenusAndTheWheelShowTheirPageAtOnce)
{
    allPages = { { 0, 1 }, { 0, 2 }, { 3, 1 }, { 3, 2 }, { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 }, { 2, 1, 4 },
        { 2, 2, 4 } };
    writeSettings();
    startProgram();
    expectShown({ 0, 1 }, "mode0");
    keys({ "Next" });
    expectShown({ 0, 2 }, "mode0_pagedown");
    keys({ "Prior" });
    expectShown({ 0, 1 }, "mode0_pageup");

    // The other modes through 縦書／横書 (no rotated screen): 縦持ち横書き is mode 3, 横持ち横書き
    // mode 1, 横持ち縦書き mode 2.
    struct LayoutChoice {
        int entry;
        int layoutMode;
    };
    for (const LayoutChoice layout :
        { LayoutChoice { 2, 3 }, LayoutChoice { 3, 1 }, LayoutChoice { 1, 2 } }) {
        const std::string mode = "mode" + std::to_string(layout.layoutMode);
        chooseFromSettingsMenu(kWritingDirectionEntry, layout.entry);
        expectShown({ layout.layoutMode, 1 }, mode);
        keys({ "Next" });
        expectShown({ layout.layoutMode, 2 }, mode + "_pagedown");
        keys({ "Prior" });
        expectShown({ layout.layoutMode, 1 }, mode + "_pageup");
    }

    // 行間・最大, then the wheel rolled towards the reader.
    chooseFromSettingsMenu(kLineSpacingEntry, 4);
    expectShown({ 2, 1, 4 }, "line_spacing");
    QRect frame;
    ASSERT_FALSE(shownFrame(&frame).isNull());
    ASSERT_TRUE(run("xdotool",
        { "mousemove", QString::number(frame.center().x()), QString::number(frame.center().y()), "click",
            "5" }));
    expectShown({ 2, 2, 4 }, "wheel");

    // The start-up line is a debug line: silent on standard output.
    readProgramOutput();
    EXPECT_TRUE(errors.contains("open=" + QFile::encodeName(book)));
    EXPECT_FALSE(output.contains("open="));

    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
}

// A reader's first start, with a book named on the command line and no settings at all: the page
// it shows is render-page's with its defaults (font family, size and weight as the program
// chooses them), and so is the next. The test command also runs this on a 1920x1080 screen, where
// the frame is 1920x1029.
TEST_F(ProgramOnScreen, FirstStartShowsRenderPagesDefaultPage)
{
    Page first { 0, 1 };
    first.defaults = true;
    Page second { 0, 2 };
    second.defaults = true;
    allPages = { first, second };
    startProgram({ book });
    expectShown(first, "defaults");
    keys({ "Next" });
    expectShown(second, "defaults_pagedown");
    QRect frame;
    ASSERT_FALSE(shownFrame(&frame).isNull());
    std::printf("first start: frame %dx%d\n", frame.width(), frame.height());
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0);
}

// The sample structured book opened from the book list as a user opens it: PageDown and PageUp
// show render-page's pages in the mode the book asks for and in the three others chosen from
// 縦書／横書, the landscape holdings upright as everywhere.
TEST_F(ProgramOnScreen, StructuredBookFromTheListPagesForwardAndBackInFourModes)
{
    ASSERT_TRUE(QFile::remove(book));
    useBook("KAZEMACHI.TLF");
    allPages = { { 0, 1 }, { 0, 2 }, { 3, 1 }, { 3, 2 }, { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 } };
    writeSettings(0, false);
    startProgram();
    // The list holds ".." and the book: the last row, opened.
    openLastRowOfTheList();
    expectShown({ 0, 1 }, "tlf_mode0");
    keys({ "Next" });
    expectShown({ 0, 2 }, "tlf_mode0_pagedown");
    keys({ "Prior" });
    expectShown({ 0, 1 }, "tlf_mode0_pageup");

    // 縦持ち横書き is mode 3, 横持ち横書き mode 1, 横持ち縦書き mode 2.
    for (const auto& [entry, layoutMode] : { std::pair { 2, 3 }, std::pair { 3, 1 }, std::pair { 1, 2 } }) {
        const std::string step = "tlf_mode" + std::to_string(layoutMode);
        chooseFromSettingsMenu(kWritingDirectionEntry, entry);
        expectShown({ layoutMode, 1 }, step);
        keys({ "Next" });
        expectShown({ layoutMode, 2 }, step + "_pagedown");
        keys({ "Prior" });
        expectShown({ layoutMode, 1 }, step + "_pageup");
    }

    // Opened from the list, not resumed.
    readProgramOutput();
    EXPECT_FALSE(errors.contains("open="));
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0);
}

// A tap on the contents page's first link shows the chapter it names, the page "リンクへ" (94)
// opens in render-page. The link is found by its colour: the rightmost column of link text.
TEST_F(ProgramOnScreen, ATapOnALinkShowsItsChapter)
{
    useBook("KAZEMACHI.TLF");
    allPages = { { 0, 1 }, { 0, 1, -1, "94" } };
    writeSettings(0);
    startProgram();
    expectShown({ 0, 1 }, "tlf_contents");
    QRect frame;
    const QImage shown = shownFrame(&frame);
    ASSERT_FALSE(shown.isNull());
    const auto isLinkText = [](QRgb c) { return qBlue(c) > 160 && qRed(c) < 96 && qGreen(c) < 96; };
    QPoint link(-1, -1);
    for (int x = shown.width() - 1; x >= 0 && link.x() < 0; --x)
        for (int y = 0; y < shown.height(); ++y)
            if (isLinkText(shown.pixel(x, y))) {
                link = QPoint(x - 4, y + 4);
                break;
            }
    ASSERT_GE(link.x(), 0) << "no link text on the contents page";
    const QPoint at = frame.topLeft() + link;
    ASSERT_TRUE(
        run("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" }));
    expectShown({ 0, 1, -1, "94" }, "tlf_link_tapped");
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0);
}

// A long press on the picture of the picture book's first page shows it enlarged on the whole
// screen: the picture where it stood on the page, white around it, the zoom label and the close
// box at the bottom right. A tap on the label offers the percentages, of which 200％ doubles the
// picture. A tap on the close box brings the page back in its window.
TEST_F(ProgramOnScreen, ALongPressOnAPictureShowsItEnlargedUntilClosed)
{
    useBook("EHAGAKI.TLF");
    // Held upright, and sideways: there the page image is turned, and the view with it, so the
    // label and the close box still sit at the bottom of the screen.
    for (int mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        writeSettings(mode);
        startProgram();
        const auto isPicture = [](QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) > 100; };
        QRect frame;
        QImage shown;
        QPoint centre(-1, -1);
        ASSERT_TRUE(waitFor([&] {
            shown = shownFrame(&frame);
            if (shown.isNull())
                return false;
            const QPoint middle(shown.width() / 2, shown.height() / 2);
            if (!isPicture(shown.pixel(middle)))
                return false;
            centre = middle;
            return true;
        })) << "the first page shows no picture";
        const QRect pageFrame = frame;
        const QPoint at = frame.topLeft() + centre;
        // Full screen: the frame grows to the screen, its corner shows the close box's black outline
        // and diagonal, the picture is still there, and a white band surrounds it.
        const auto isBlack = [](QRgb c) { return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64; };
        const bool enlarged = longPress(at, [&] {
            shown = shownFrame(&frame);
            if (shown.isNull() || frame.size() == pageFrame.size())
                return false;
            const int w = shown.width();
            const int h = shown.height();
            return isBlack(shown.pixel(w - 26, h - 13)) && isBlack(shown.pixel(w - 13, h - 13))
                && isBlack(shown.pixel(w - 13, h - 26)) && !isBlack(shown.pixel(w - 20, h - 13))
                && isPicture(shown.pixel(w / 2, h / 2)) && shown.pixel(2, 2) == qRgb(255, 255, 255);
        });
        shown.save(
            envPath("LUMEN_BINARY_DIR") + "/ui_program_screen_image_view_" + QString::number(mode) + ".png");
        ASSERT_TRUE(enlarged) << "no enlarged picture on the screen (frame " << frame.width() << "x"
                              << frame.height() << ")";

        // A tap on the zoom label opens the percentages; 200％ (its third row) doubles the disc.
        const auto discWidth = [&](const QImage& image) {
            int widest = 0;
            for (int y = 0; y < image.height(); y += 2) {
                int n = 0;
                for (int x = 0; x < image.width(); ++x)
                    n += isPicture(image.pixel(x, y)) ? 1 : 0;
                widest = std::max(widest, n);
            }
            return widest;
        };
        const int before = discWidth(shown);
        const QPoint label = frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 10);
        const qsizetype windowsBefore = visibleWindows().size();
        ASSERT_TRUE(run("xdotool",
            { "mousemove", QString::number(label.x()), QString::number(label.y()), "click", "1" }));
        waitFor([windowsBefore] { return visibleWindows().size() > windowsBefore; }, kMenuLimitMs);
        const auto menuShot = run("import", { "-window", "root", "ppm:-" });
        if (menuShot)
            QImage::fromData(*menuShot, "PPM")
                .save(envPath("LUMEN_BINARY_DIR") + "/ui_program_screen_zoom_menu_" + QString::number(mode)
                    + ".png");
        keys({ "Down", "Down", "Down", "Return" });
        const bool doubled = waitFor([&] {
            shown = shownFrame(&frame);
            return !shown.isNull() && std::abs(discWidth(shown) - 2 * before) <= 4;
        });
        shown.save(envPath("LUMEN_BINARY_DIR") + "/ui_program_screen_image_view_200_" + QString::number(mode)
            + ".png");
        ASSERT_TRUE(doubled) << "disc " << before << " px wide at 100%, " << discWidth(shown)
                             << " after 200%";

        const QPoint closeBox = frame.topLeft() + QPoint(frame.width() - 10, frame.height() - 10);
        ASSERT_TRUE(run("xdotool",
            { "mousemove", QString::number(closeBox.x()), QString::number(closeBox.y()), "click", "1" }));
        ASSERT_TRUE(waitFor([&] {
            shown = shownFrame(&frame);
            return !shown.isNull() && frame.size() == pageFrame.size() && isPicture(shown.pixel(centre));
        })) << "the page did not come back";
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(60000));
        EXPECT_EQ(program->exitCode(), 0);
    }
}

// A structured book closed on its last page comes back there: closed with Escape and opened again
// from the list, and ended with SIGTERM and resumed at the next start. The book's user-data file
// holds automatic bookmark 1 at that page: the last entry, at the node the page starts at.
TEST_F(ProgramOnScreen, AStructuredBookReopensOnThePageItWasClosedOn)
{
    ASSERT_TRUE(QFile::remove(book));
    useBook("KAZEMACHI.TLF");
    const Page first { 0, 1 };
    const Page last { 0, 40 }; // render-page stops at the last page
    allPages = { first, last };
    writeSettings(0);
    startProgram();
    expectShown(first, "tlf_resumed");
    for (int i = 0; i < 4; ++i)
        keys({ "Next", "Next", "Next", "Next", "Next" });
    expectShown(last, "tlf_last_page");

    // Escape leaves the book for the list; the list's last row opens it again.
    keys({ "Escape" });
    const QImage lastPage = expectedPages[last.name()];
    ASSERT_TRUE(waitFor([&] {
        const QImage now = shownFrame();
        return !now.isNull() && now != lastPage;
    })) << "the book stayed open after Escape";
    openLastRowOfTheList();
    lastExpected = QImage();
    expectShown(last, "tlf_reopened_after_escape");

    // SIGTERM ends the program as a close does; the next start resumes the book there.
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);

    // Automatic bookmark 1: the title "自動 1", the entry's 6-byte identifier, the node. The
    // entries' identifiers follow in entry order, one section each (tag 0xFF40, a 4-byte length,
    // the identifier); the node lies on render-page's last page.
    const auto span = run(envPath("LUMEN_BINARY_DIR") + "/bin/render-page",
        { book, root.filePath("span.png"), "--mode", "0", "--page", "40", "--fonts", fontFolder(), "--size",
            QString("%1x%2").arg(renderedSize.width()).arg(renderedSize.height()) });
    ASSERT_TRUE(span.has_value());
    const QList<QByteArray> start = span->split(' ').value(0).split(':');
    const QList<QByteArray> end = span->trimmed().split(' ').value(1).split(':');
    ASSERT_EQ(start.size(), 3) << span->toStdString();
    ASSERT_EQ(end.size(), 3) << span->toStdString();
    QFile userData(home + "/Documents/Book_Files/KAZEMACHI.udt");
    ASSERT_TRUE(userData.open(QIODevice::ReadOnly));
    const QByteArray data = userData.readAll();
    const QByteArray title = QByteArray("\x00\x08", 2) + QByteArray("自動 1");
    const qsizetype at = data.indexOf(title);
    ASSERT_GE(at, 0);
    const QByteArray identifier = data.mid(at + title.size(), 6);
    const QByteArray node = data.mid(at + title.size() + 6, 4);
    ASSERT_EQ(node.size(), 4);
    const quint32 nodeValue = (quint32(quint8(node[0])) << 24) | (quint32(quint8(node[1])) << 16)
        | (quint32(quint8(node[2])) << 8) | quint32(quint8(node[3]));
    EXPECT_GE(nodeValue, start[1].toUInt());
    EXPECT_LT(nodeValue, end[1].toUInt());
    QList<QByteArray> entries;
    for (qsizetype section = data.indexOf("\xFF\x40"); section >= 0;
         section = data.indexOf("\xFF\x40", section + 1))
        entries << data.mid(section + 6, 6);
    ASSERT_EQ(entries.size(), start[0].toInt() + 1);
    EXPECT_EQ(identifier, entries.last());

    startProgram();
    lastExpected = QImage();
    expectShown(last, "tlf_resumed_after_sigterm");
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0);
}

// 設定 → 表示 → 書誌情報 shows the book information page, and leaving it (Escape, or 移動 → 戻る)
// shows the page it was entered from, not the wait notice.
TEST_F(ProgramOnScreen, LeavingTheBookInformationShowsThePageAgain)
{
    ASSERT_TRUE(QFile::remove(book));
    useBook("KAZEMACHI.TLF");
    const Page first { 0, 1 };
    const Page second { 0, 2 };
    const Page information { 0, 1, -1, "4,93" };
    allPages = { first, second, information };
    writeSettings(0);
    startProgram();
    // The book is open and shown before the first key: one sent earlier is lost.
    expectShown(first, "tlf_first_page");
    keys({ "Next" });
    expectShown(second, "tlf_second_page");
    // 設定 opens on お気に入り; Up wraps to its last entry, 表示, whose last entry is 書誌情報.
    const auto showInformation = [] {
        keysOpeningMenu({ "alt", "Right", "Down" });
        keysOpeningMenu({ "Up", "Right" });
        keys({ "Up", "Return" });
    };
    showInformation();
    expectShown(information, "tlf_book_information");
    keys({ "Escape" });
    expectShown(second, "tlf_back_by_escape");
    showInformation();
    expectShown(information, "tlf_book_information_again");
    // In the view the bar holds one menu, 移動, with one entry, 戻る.
    keysOpeningMenu({ "alt", "Down" });
    keys({ "Return" });
    expectShown(second, "tlf_back_by_menu");
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0);
}

} // namespace
