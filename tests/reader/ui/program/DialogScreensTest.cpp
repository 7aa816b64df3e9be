// Every dialog of the viewer opened from its menu entry in the running program on a real X server
// (the test command runs it under xvfb-run): each is photographed from the X server into
// LUMEN_SCREENS_DIR for a person to look at, and its caption, size and labels are checked, with a
// glyph for every character it shows.
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/dialogs/MyMessageBox.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/menus/mainmenubar.h"
#include "reader/ui/menus/txtmenubar.h"
#include "tests/support/readerui/ReaderTestApplication.h"

#include "reader/engine/state/EngineState.h"

#include "platform/widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One running viewer window, built on a temporary home holding a single book, has its dialogs
// opened by triggering menu entries. A dialog's exec() blocks the code that triggered it, so the
// checks run from a timer armed beforehand, inside the dialog's own event loop, and end by closing
// the dialog. The list's menu bar is used first, then a book is opened and the text menu bar takes
// over. The message panel does not block and is checked inline.
ReaderApplication* application()
{
    return readerTestApplication("ui_dialog_screens_test");
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Searches depth first in menu order and returns the first exact match. A submenu's own title is
// compared before its entries are searched; null when nothing matches.
QAction* findEntry(const QList<QAction*>& actions, const QString& label)
{
    for (QAction* action : actions) {
        if (action->text() == label)
            return action;
        if (action->menu())
            if (QAction* inner = findEntry(action->menu()->actions(), label))
                return inner;
    }
    return nullptr;
}

// The texts a dialog shows: its labels, buttons and check boxes.
QStringList shownTexts(const QWidget& dialog)
{
    QStringList texts;
    // findChildren goes through all levels and does not ask whether a child is visible. Check
    // boxes come with the second loop, as they are abstract buttons.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

// Characters of `texts` that the widget's font, with the fallbacks the system offers, cannot draw.
QString missingGlyphs(const QWidget& widget, const QStringList& texts)
{
    // A character is added each time it occurs, so repeats stay in. White space is skipped because
    // it needs no glyph; an empty result means everything can be drawn.
    QString missing;
    const QRawFont raw = QRawFont::fromFont(widget.font());
    for (const QString& text : texts)
        for (const QChar ch : text)
            if (!ch.isSpace() && !raw.supportsCharacter(ch))
                missing += ch;
    return missing;
}

QDialog* shownModalDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            return dialog;
    return nullptr;
}

// Runs `act` on the modal dialog once it is up (its exec() is running then); looks no more once
// `waiting` is false.
void whenModal(std::function<void(QDialog*)> act, std::shared_ptr<bool> waiting)
{
    // Looks again every 20 ms until a dialog is up. Each timer fires in whichever event loop is
    // running, which is the dialog's own once exec() has begun.
    QTimer::singleShot(20, [act, waiting] {
        // The flag is shared with the caller and outlives its stack frame, so a timer still
        // pending after the caller gave up ends here without touching act's captures.
        if (!*waiting)
            return;
        if (QDialog* dialog = shownModalDialog()) {
            *waiting = false;
            act(dialog);
        } else {
            whenModal(act, waiting);
        }
    });
}

class DialogScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(root.isValid());
        const QString home = root.filePath("home");
        const QString books = home + "/Documents/Book_Files";
        QDir().mkpath(books);
        // QFile::copy refuses to overwrite, which is no obstacle here because the temporary folder
        // is new for each test.
        ASSERT_TRUE(QFile::copy(
            envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/HOSHIZORA.TXT", books + "/HOSHIZORA.TXT"));
        // The environment is set before the window and its engine are created, so that they start
        // with this home, these fonts and this screen size.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
        qputenv("PLATFORM_SCREEN_SIZE", "480x640");
        qputenv("PLATFORM_MOUNT_TABLE", root.filePath("mounts").toLocal8Bit());
        // Answers true to every message in place of a person, as nobody is there to press a
        // button.
        platform::setMessageAnswerHook(
            [](platform::MessageKind, const QString&, const QString&) { return true; });
        screens = envPath("LUMEN_SCREENS_DIR");
        QDir().mkpath(screens);
        installDialogLaunchers();
        window = std::make_unique<TTVWindow>();
        ASSERT_TRUE(window->frame->engineStarted());
        ReaderApplication::showMainWidget(window.get(), true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->startUp());
        settle();
    }

    void TearDown() override
    {
        // The window goes first, while the dialog runner and the answer hook are still in place
        // for anything its closing may call.
        window.reset();
        setDialogRunner(nullptr);
        platform::setMessageAnswerHook({});
        settle();
    }

    // Triggers the entry; once its dialog is up and drawn, photographs it, checks it and closes it.
    void openAndCheck(QAction* entry, const char* file, const QString& caption, QSize size,
        const QStringList& labels, std::function<void(QDialog&)> drive = {})
    {
        // A failed ASSERT leaves this function only, so the test goes on to the next dialog.
        ASSERT_NE(entry, nullptr) << file;
        ASSERT_TRUE(entry->isEnabled()) << file;
        bool seen = false;
        // The lambda below captures locals by reference. That holds because trigger() returns only
        // after the dialog has closed, and because this flag is cleared before the function ends.
        auto waiting = std::make_shared<bool>(true);
        whenModal(
            [&](QDialog* dialog) {
                seen = true;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog)) << file;
                QTest::qWait(100);
                // Includes the window manager's frame, while the size compared further down is the
                // dialog without it. Window 0 means the whole screen, so the picture shows what
                // was really displayed.
                const QRect box = dialog->frameGeometry();
                const QImage shot
                    = dialog->screen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage();
                EXPECT_TRUE(shot.save(screens + "/" + file + ".png")) << file;
                EXPECT_EQ(dialog->windowTitle(), caption) << file;
                EXPECT_EQ(dialog->size(), size) << file;
                const QStringList shown = shownTexts(*dialog);
                for (const QString& label : labels)
                    EXPECT_TRUE(shown.contains(label)) << file << ": " << label.toStdString();
                EXPECT_EQ(missingGlyphs(*dialog, shown), QString()) << file;
                // The flag must be 1 while the dialog is up and back at 0 once trigger() has
                // returned.
                EXPECT_EQ(dialogOpenFlag, 1) << file;
                if (drive)
                    drive(*dialog);
                // drive may already have closed the dialog. Otherwise it has to be closed here, or
                // its exec() would not end and trigger() would never return.
                if (dialog->isVisible())
                    dialog->reject();
            },
            waiting);
        entry->trigger();
        settle();
        *waiting = false;
        EXPECT_TRUE(seen) << file;
        EXPECT_EQ(dialogOpenFlag, 0) << file;
    }

    QTemporaryDir root;
    QString screens;
    std::unique_ptr<TTVWindow> window;
};

TEST_F(DialogScreens, EachDialogFromItsEntry)
{
    ASSERT_NE(window->listMenuBar, nullptr);
    const QList<QAction*> listEntries = window->listMenuBar->actions();
    // The count of 1 is the one sample book copied in SetUp.
    openAndCheck(findEntry(listEntries, u(" メモリー情報")), "memory", u("メモリー情報"), QSize(391, 289),
        { u("メモリー情報"), u("タイトル数は 1 個です。") });
    openAndCheck(findEntry(listEntries, u(" バージョン情報")), "version",
        u("ルーメンリーダーのバージョン情報"), QSize(420, 255), { u("ルーメンリーダー Ver3.0.06") });

    // Row 1 is the second row, counted from 0; Return on it has to open the book.
    window->bookList->setCurrentRow(1);
    window->bookList->setFocus();
    QTest::keyClick(window->bookList, Qt::Key_Return);
    settle();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    ASSERT_NE(window->textMenuBar, nullptr);
    const QList<QAction*> bookEntries = window->textMenuBar->actions();
    openAndCheck(findEntry(bookEntries, u(" 検索")), "search", u("検索／起動"), QSize(450, 120),
        { u("Internet"), u("次検索"), u("前検索"), u("中止") });
    openAndCheck(
        findEntry(bookEntries, u(" ％指定移動")), "percent", u("％指定移動"), QSize(221, 68), { u("％") });
    openAndCheck(findEntry(bookEntries, u(" その他設定")), "others", u("その他設定"), QSize(300, 100),
        { u("画像拡大"), u("Fitモード"), u("OK") });
    openAndCheck(findEntry(bookEntries, u(" 文字")), "font", u("文字設定"), QSize(420, 320),
        { u("サイズ"), u("アンチエイリアス"), u("太文字"), u("日本語フォント") });
    openAndCheck(findEntry(bookEntries, u(" キー設定")), "keys", u("キー設定"), QSize(370, 370),
        { u("横書きの場合は左右が逆になります"), u("OK"), u("上"), u("下"), u("左"), u("右"), u("Cancel"),
            u("Space") });
    openAndCheck(findEntry(bookEntries, u(" タッチ設定")), "touch", u("タッチ設定"), QSize(450, 357),
        { u("横書きの場合は左右が逆になります") });
    openAndCheck(findEntry(bookEntries, u(" 色設定")), "colours", u("カラー設定"), QSize(350, 204),
        { u("文字色"), u("背景色"), u("LINK色"), u("LINK線") });

    // The message panel in both holdings, shown directly.
    for (const int layoutMode : { 0, 1 }) {
        // Set before the panel is constructed, so that it is built for this holding.
        theSettings->layoutMode = layoutMode;
        MyMessageBox panel(window.get());
        panel.setMessage(u("しおりを保存しました。\r次の行"));
        // There is no show() here: construction and setMessage alone have to bring the panel up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QTest::qWait(100);
        // Covers the panel's own area without a window frame, unlike the dialog pictures.
        const QRect box(panel.mapToGlobal(QPoint(0, 0)), panel.size());
        const QImage shot
            = panel.screen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage();
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/message-%1.png").arg(layoutMode)));
        EXPECT_EQ(missingGlyphs(panel, panel.lines), QString());
    }
    // The loop leaves the global settings at 1; they go back to 0 before the window is torn down.
    theSettings->layoutMode = 0;
}

} // namespace
