// Every dialog of the viewer opened from its menu entry in the running program on a real X server
// (the test command runs it on a private Xvfb) with a window manager that frames and captions the
// dialogs as on a desktop: each is photographed from the X server's screenshot of the whole screen
// (import -window root) into LUMEN_SCREENS_DIR for a person to look at; its caption and size are
// read back from the X server (xprop, xwininfo), its labels checked, with a glyph for every
// character it shows. The message panel is shown directly in both holdings.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/readerui/ModalDialogs.h"
#include "tests/support/xserver/DriverProcess.h"
#include "tests/support/xserver/TestWindowManager.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/dialogs/MyMessageBox.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "reader/ui/menus/ListMenuBar.h"
#include "reader/ui/menus/tlfmenubar.h"
#include "reader/ui/menus/txtmenubar.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "tests/support/xserver/ExposeWait.h"

#include "reader/engine/state/EngineState.h"

#include "platform/widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMargins>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

ReaderApplication* application()
{
    return readerTestApplication("app_dialog_screens_test");
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The whole screen as the X server shows it; null when it could not be had.
QImage screenShot()
{
    const auto shot = run("import", { "-window", "root", "ppm:-" });
    return shot ? QImage::fromData(*shot, "PPM").convertToFormat(QImage::Format_RGB32) : QImage();
}

// The part `box` of the screen once two screenshots in a row agree on its place and on what it
// shows (the window manager and the program have drawn it); the last one when they never do.
QImage settledShot(const std::function<QRect()>& box)
{
    QImage previous;
    QImage now;
    waitFor([&] {
        QCoreApplication::processEvents();
        now = screenShot().copy(box());
        const bool settled = !now.isNull() && now == previous;
        previous = now;
        return settled;
    });
    return now;
}

// The window's place on the screen and size, as the X server has them; empty when it has none.
QRect serverGeometry(WId window)
{
    const auto info = run("xwininfo", { "-id", QString::number(window) });
    if (!info)
        return {};
    static const QRegularExpression field(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s+(-?\\d+)"));
    std::map<QString, int> values;
    for (auto it = field.globalMatch(QString::fromUtf8(*info)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        values[match.captured(1)] = match.captured(2).toInt();
    }
    return QRect(
        values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]);
}

QSize serverSize(WId window)
{
    return serverGeometry(window).size();
}

// The frame's extents (left, right, top, bottom) the window manager set on the window once it
// framed it, as the X server tells; nothing before then. Qt's own frame geometry may keep margins
// it read before the frame came, on a loaded machine, so the server is asked.
std::optional<QMargins> serverFrameExtents(WId window)
{
    const auto extents = run("xprop", { "-id", QString::number(window), "-notype", "_NET_FRAME_EXTENTS" });
    if (!extents)
        return std::nullopt;
    static const QRegularExpression numbers(
        QStringLiteral("=\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    const QRegularExpressionMatch match = numbers.match(QString::fromUtf8(*extents));
    if (!match.hasMatch())
        return std::nullopt;
    return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
        match.captured(4).toInt());
}

bool serverFramed(WId window)
{
    return serverFrameExtents(window).has_value();
}

// The title bar the window manager drew above the window, from the X server alone: the frame's
// top extent, across the frame's width, above the window's place. Empty while the window has no
// frame.
QRect serverTitleBar(WId window)
{
    const std::optional<QMargins> frame = serverFrameExtents(window);
    if (!frame)
        return {};
    const QRect inside = serverGeometry(window);
    if (inside.isEmpty())
        return {};
    return QRect(inside.x() - frame->left(), inside.y() - frame->top(),
        inside.width() + frame->left() + frame->right(), frame->top());
}

// A window's caption as the X server has it (the UTF-8 name the window manager shows).
QString serverCaption(WId window)
{
    const auto name = run("xprop", { "-id", QString::number(window), "-notype", "_NET_WM_NAME" });
    if (!name)
        return {};
    const QString text = QString::fromUtf8(*name);
    const qsizetype open = text.indexOf('"');
    const qsizetype close = text.lastIndexOf('"');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString();
}

// The texts a dialog shows: its labels, buttons, check boxes and list rows.
QStringList shownTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QListWidget* list : dialog.findChildren<QListWidget*>())
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
    return texts;
}

// Characters of `texts` that the widget's font, with the fallbacks the system offers, cannot draw.
QString missingGlyphs(const QWidget& widget, const QStringList& texts)
{
    QString missing;
    const QRawFont raw = QRawFont::fromFont(widget.font());
    for (const QString& text : texts)
        for (const QChar ch : text)
            if (!ch.isSpace() && !raw.supportsCharacter(ch))
                missing += ch;
    return missing;
}

class DialogScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application();
        // The window manager frames, places and focuses the dialogs as on a desktop; its own
        // settings come from a home of its own.
        windowManager.start();
    }

    static void TearDownTestSuite() { windowManager.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(windowManager.ensureUp())
            << "no window manager: " << windowManager.errors().toStdString();
        ASSERT_TRUE(root.isValid());
        const QString home = root.filePath("home");
        const QString books = home + "/Documents/Book_Files";
        QDir().mkpath(books);
        for (const char* name : { "HOSHIZORA.TXT", "KAZEMACHI.TLF" })
            ASSERT_TRUE(
                QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/" + name, books + "/" + name));
        structuredBooks.install();
        setStructuredBookInfoReader(readStructuredBookListInfo);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
        qputenv("PLATFORM_SCREEN_SIZE", "480x640");
        qputenv("PLATFORM_MOUNT_TABLE", root.filePath("mounts").toLocal8Bit());
        platform::setMessageAnswerHook(
            [](platform::MessageKind, const QString&, const QString&) { return true; });
        screens = envPath("LUMEN_SCREENS_DIR");
        QDir().mkpath(screens);
        installDialogLaunchers();
        window = std::make_unique<TTVWindow>();
        ASSERT_TRUE(window->frame->engineStarted());
        ReaderApplication::showMainWidget(window.get(), true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs))
            << "window manager up: " << windowManager.isUp()
            << "; its errors: " << windowManager.errors().toStdString() << "; the server's windows:\n"
            << runTool("xwininfo", { "-root", "-tree" }).value_or("(none)").toStdString();
        ASSERT_TRUE(window->startUp());
        settle();
    }

    void TearDown() override
    {
        window.reset();
        setDialogRunner(nullptr);
        structuredBooks.uninstall();
        platform::setMessageAnswerHook({});
        settle();
    }

    // Triggers the entry; once its dialog is up and drawn, photographs it, checks it and closes it.
    void openAndCheck(QAction* entry, const char* file, const QString& caption, QSize size,
        const QStringList& labels, std::function<void(QDialog&)> drive = {})
    {
        ASSERT_NE(entry, nullptr) << file;
        ASSERT_TRUE(entry->isEnabled()) << file;
        ASSERT_TRUE(windowManager.ensureUp())
            << file << ": no window manager: " << windowManager.errors().toStdString();
        bool seen = false;
        const auto watch
            = whenModal(QStringLiteral("the dialog of %1").arg(QLatin1String(file)), [&](QDialog& modal) {
                  QDialog* dialog = &modal;
                  seen = true;
                  EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, kXServerExposeTimeoutMs)) << file;
                  // The window manager's frame has come when the frame is larger than the dialog.
                  EXPECT_TRUE(waitFor(
                      [dialog] {
                          return dialog->frameGeometry().size() != dialog->size()
                              || serverFramed(dialog->winId());
                      },
                      30000))
                      << file << ": no window frame (window manager up: " << windowManager.isUp() << ")";
                  const QImage shot = settledShot([dialog] { return dialog->frameGeometry(); });
                  EXPECT_TRUE(shot.save(screens + "/" + file + ".png")) << file;
                  EXPECT_EQ(dialog->windowTitle(), caption) << file;
                  EXPECT_EQ(serverCaption(dialog->winId()), caption) << file;
                  EXPECT_EQ(dialog->size(), size) << file;
                  EXPECT_EQ(serverSize(dialog->winId()), size) << file;
                  const QStringList shown = shownTexts(*dialog);
                  for (const QString& label : labels)
                      EXPECT_TRUE(shown.contains(label)) << file << ": " << label.toStdString();
                  EXPECT_EQ(missingGlyphs(*dialog, shown), QString()) << file;
                  EXPECT_EQ(dialogOpenFlag, 1) << file;
                  if (drive)
                      drive(*dialog);
                  if (dialog->isVisible())
                      dialog->reject();
              });
        entry->trigger();
        settle();
        watch->cancelled = true;
        EXPECT_TRUE(seen) << file;
        EXPECT_EQ(dialogOpenFlag, 0) << file;
    }

    // Opens the book of that name from the list.
    void openBook(const QString& name)
    {
        int row = -1;
        const auto& entries = window->library().entries();
        for (std::size_t n = 0; n < entries.size(); ++n)
            if (entries[n].displayName == name)
                row = static_cast<int>(n);
        ASSERT_GE(row, 0) << name.toStdString();
        window->bookList->setCurrentRow(row);
        window->bookList->setFocus();
        QTest::keyClick(window->bookList, Qt::Key_Return);
        settle();
        ASSERT_TRUE(window->frame->isDocumentOpen()) << name.toStdString();
    }

    static inline TestWindowManager windowManager;
    StructuredBookEngine structuredBooks;
    QTemporaryDir root;
    QString screens;
    std::unique_ptr<TTVWindow> window;
};

TEST_F(DialogScreens, EachDialogFromItsEntry)
{
    ASSERT_NE(window->listMenuBar, nullptr);
    const QList<QAction*> listEntries = window->listMenuBar->actions();
    openAndCheck(findMenuEntry(listEntries, u(" メモリー情報")), "memory", u("メモリー情報"), QSize(391, 289),
        { u("メモリー情報"), u("タイトル数は 2 個です。") });
    openAndCheck(findMenuEntry(listEntries, u(" バージョン情報")), "version",
        u("ルーメンリーダーのバージョン情報"), QSize(420, 255), { u("ルーメンリーダー Ver3.0.06") });

    ASSERT_NO_FATAL_FAILURE(openBook("HOSHIZORA.TXT"));
    ASSERT_NE(window->textMenuBar, nullptr);
    const QList<QAction*> bookEntries = window->textMenuBar->actions();
    openAndCheck(findMenuEntry(bookEntries, u(" 検索")), "search", u("検索／起動"), QSize(450, 120),
        { u("Internet"), u("次検索"), u("前検索"), u("中止") });
    openAndCheck(findMenuEntry(bookEntries, u(" ％指定移動")), "percent", u("％指定移動"), QSize(221, 68),
        { u("％") });
    openAndCheck(findMenuEntry(bookEntries, u(" その他設定")), "others", u("その他設定"), QSize(300, 100),
        { u("画像拡大"), u("Fitモード"), u("OK") });
    openAndCheck(findMenuEntry(bookEntries, u(" 文字")), "font", u("文字設定"), QSize(420, 320),
        { u("サイズ"), u("アンチエイリアス"), u("太文字"), u("日本語フォント"), u("OK"), u("Cancel") });
    openAndCheck(findMenuEntry(bookEntries, u(" キー設定")), "keys", u("キー設定"), QSize(370, 370),
        { u("横書きの場合は左右が逆になります"), u("OK"), u("上"), u("下"), u("左"), u("右"), u("Cancel"),
            u("Space") });
    openAndCheck(findMenuEntry(bookEntries, u(" タッチ設定")), "touch", u("タッチ設定"), QSize(450, 357),
        { u("横書きの場合は左右が逆になります"), u("OK"), u("Cancel") });
    openAndCheck(findMenuEntry(bookEntries, u(" 色設定")), "colours", u("カラー設定"), QSize(350, 204),
        { u("文字色"), u("背景色"), u("LINK色"), u("LINK線"), u("OK"), u("Cancel") });

    // The message panel in both holdings, shown directly.
    QImage upright;
    for (const int layoutMode : { 0, 1 }) {
        engine().theSettings->layoutMode = layoutMode;
        MyMessageBox panel(window.get());
        panel.setMessage(u("しおりを保存しました。\r次の行"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kXServerExposeTimeoutMs));
        const QImage shot
            = settledShot([&panel] { return QRect(panel.mapToGlobal(QPoint(0, 0)), panel.size()); });
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/message-%1.png").arg(layoutMode)));
        EXPECT_EQ(missingGlyphs(panel, panel.lines), QString());
        // Upright in both holdings: lines across, wider than the panel is tall.
        EXPECT_EQ(panel.size(), QSize(panel.textWidth + 20, panel.textExtent)) << layoutMode;
        if (layoutMode == 0)
            upright = shot;
        else
            EXPECT_EQ(shot, upright) << "the panel sideways looks as it does upright";
    }
    engine().theSettings->layoutMode = 0;
}

// The contents and bookmark dialogs of a structured book, from the entries of its menu bar.
TEST_F(DialogScreens, StructuredBookDialogsFromTheirEntries)
{
    ASSERT_NO_FATAL_FAILURE(openBook("KAZEMACHI.TLF"));
    ASSERT_NE(window->structuredMenuBar, nullptr);
    const QList<QAction*> entries = window->structuredMenuBar->actions();
    openAndCheck(findMenuEntry(entries, u(" 目次")), "contents", u("目次"), QSize(240, 260), {});
    openAndCheck(findMenuEntry(entries, u(" しおり")), "bookmarks", u("しおり"), QSize(408, 280),
        { u("名前"), u("移動"), u("保存"), u("追加"), u("削除"), u("自動１"), u("自動２") });
}

// The pixels of the caption the window manager writes in `window`'s title bar while the window is
// active (white there: nothing else of the bar is), once the frame has come and the bar has
// settled. The bar is photographed into `file`.
int captionPixels(QWidget& window, const QString& file)
{
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, kXServerExposeTimeoutMs));
    // The bar's place comes from the X server: the toolkit's own frame geometry, on a loaded
    // machine, can keep the margins it read before the frame came (the frame at the contents'
    // place for more than 30 s).
    EXPECT_TRUE(waitFor([&window] { return !serverTitleBar(window.winId()).isEmpty(); }, 30000))
        << "the window manager did not frame the window";
    // On a loaded machine the window manager can leave the frame partly off the screen (seen: the
    // window at the top edge, its bar 20 pixels above it), where a screenshot reads black. The
    // window is asked back onto the screen until its whole bar is there.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(waitFor(
        [&window, &screen] {
            const QRect bar = serverTitleBar(window.winId());
            if (screen.contains(bar))
                return true;
            window.move(screen.x() + 40, screen.y() + 60);
            return false;
        },
        30000))
        << "the title bar stayed off the screen";
    // The bar is read until the window manager has drawn its caption there: a look before that
    // finds the screen's background in its place, as still as a drawn bar.
    QImage bar;
    int count = 0;
    waitFor(
        [&] {
            bar = settledShot([&window] { return serverTitleBar(window.winId()); });
            count = 0;
            for (int y = 0; y < bar.height(); ++y)
                for (int x = 0; x < bar.width(); ++x)
                    count += (bar.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
            return count > 0;
        },
        30000);
    EXPECT_TRUE(bar.save(file));
    if (count == 0) {
        const QImage screen = screenShot();
        const QRect place = serverTitleBar(window.winId());
        ADD_FAILURE() << "the bar at " << place.x() << "," << place.y() << " (" << place.width() << "x"
                      << place.height() << ") on a screen of " << screen.width() << "x" << screen.height()
                      << "; the window in the server's tree:\n"
                      << runTool("xwininfo", { "-tree", "-id", QString::number(window.winId()) })
                             .value_or("(none)")
                             .toStdString();
    }
    return count;
}

// A message box of the viewer (a search that finds nothing) on the handheld's screen shows the
// program's name whole in its title bar, as a window wide enough for it does, where a box sized
// for its short text had the name cut in the middle ("lum... der").
TEST_F(DialogScreens, AMessageBoxShowsTheProgramNameWholeInItsTitleBar)
{
    ASSERT_TRUE(windowManager.ensureUp()) << "no window manager: " << windowManager.errors().toStdString();
    QWidget wide;
    wide.setWindowTitle(QGuiApplication::applicationDisplayName());
    wide.resize(400, 100);
    wide.move(40, 60);
    wide.show();
    wide.activateWindow();
    const int whole = captionPixels(wide, screens + "/caption-whole.png");
    ASSERT_GT(whole, 0) << "no caption in the title bar of a wide window";
    wide.hide();

    ASSERT_NO_FATAL_FAILURE(openBook("HOSHIZORA.TXT"));
    platform::setMessageAnswerHook({});
    qputenv("PLATFORM_SCREEN_SIZE", "640x480");
    int shown = -1;
    const auto watch
        = modaltest::whenShown<QMessageBox>(QStringLiteral("the message box"), [&](QMessageBox& box) {
              shown = captionPixels(box, screens + "/caption-message.png");
              box.accept();
          });
    showWarning(u("見つかりません。"));
    settle();
    watch->cancelled = true;
    qputenv("PLATFORM_SCREEN_SIZE", "480x640");
    EXPECT_EQ(shown, whole) << "the caption is not shown whole";
}

} // namespace
