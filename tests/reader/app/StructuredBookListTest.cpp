// The book list of lumenReader wired as main wires it: a structured book of the sample library
// shows the title and author of its book information, not its file name, and a structured book
// with a user-data file is marked as having a reading record; opened, it shows the structured-book
// menu bar with its entries in order and a position bar that follows its pages and jumps, and
// closed, the list's bar again. On a real X server (the test command runs it on a private Xvfb); the
// screenshots of the list and of the open book are kept
// in the build folder.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/MyScrollBar.h"
#include "reader/ui/ReaderApplication.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "ReaderHome.h"
#include "tests/support/xserver/ExposeWait.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/menus/tlfmenubar.h"

#include "platform/widgets/MessageBoxes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

ReaderApplication* application()
{
    return readerTestApplication("app_book_list_test");
}

TEST(StructuredBookList, ShowsTheSampleBooksTitleAndAuthor)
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
    const QString samples = envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/";
    ASSERT_TRUE(QFile::copy(samples + "KAZEMACHI.TLF", books + "/KAZEMACHI.TLF"));
    ASSERT_TRUE(QFile::copy(samples + "KAZEMACHI.TLF", books + "/READ.TLF"));
    QFile userData(books + "/READ.udt");
    ASSERT_TRUE(userData.open(QIODevice::WriteOnly));
    userData.close();
    ASSERT_TRUE(QFile::copy(samples + "HOSHIZORA.TXT", books + "/HOSHIZORA.TXT"));
    QStringList messages;
    platform::setMessageAnswerHook([&messages](platform::MessageKind, const QString&, const QString& text) {
        messages << text;
        return true;
    });

    auto window = std::make_unique<TTVWindow>();
    ASSERT_TRUE(window->frame->engineStarted());
    ReaderApplication::showMainWidget(window.get(), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
    ASSERT_TRUE(window->startUp());
    settle();
    ASSERT_NE(window->bookList, nullptr);

    const QString title = QString::fromUtf8("風待ちの港");
    const QString author = QString::fromUtf8("汐見あかり");
    int sample = -1;
    int read = -1;
    const std::vector<BookListEntry>& entries = window->library().entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].displayName == "KAZEMACHI.TLF")
            sample = static_cast<int>(row);
        if (entries[row].displayName == "READ.TLF")
            read = static_cast<int>(row);
    }
    ASSERT_GE(sample, 0);
    ASSERT_GE(read, 0);
    ASSERT_TRUE(waitFor([&] { return window->bookList->itemAtRow(sample)->title == title; }))
        << window->bookList->itemAtRow(sample)->title.toStdString();
    EXPECT_EQ(window->bookList->itemAtRow(sample)->author, author);
    EXPECT_EQ(window->library().entries()[static_cast<std::size_t>(sample)].title, title);
    EXPECT_EQ(window->library().entries()[static_cast<std::size_t>(sample)].author, author);
    EXPECT_FALSE(
        window->library().entries()[static_cast<std::size_t>(sample)].flags & kEntryHasReadingRecord);
    EXPECT_TRUE(window->library().entries()[static_cast<std::size_t>(read)].flags & kEntryHasReadingRecord);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

    settle();
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    shot.save(envPath("LUMEN_BINARY_DIR") + "/app_book_list.png");

    // Chosen from the list, the book opens in the viewer; its state goes with the window.
    engine().theSettings->scrollBarShown = 1;
    window->bookList->setCurrentRow(sample);
    window->bookList->setFocus();
    QTest::keyClick(window->bookList, Qt::Key_Return);
    settle();
    EXPECT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(openBook().kind(), BookKind::Structured);
    EXPECT_TRUE(QFile::exists(books + "/MPCT01.TEC"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

    // The structured-book bar is shown above the page: 移動 and 設定 and six buttons.
    ASSERT_NE(window->structuredMenuBar, nullptr);
    EXPECT_EQ(window->textMenuBar, nullptr);
    EXPECT_EQ(window->menuWidget(), window->structuredMenuBar);
    EXPECT_TRUE(window->structuredMenuBar->isVisible());
    QStringList titles;
    for (const QAction* action : window->structuredMenuBar->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({ QString::fromUtf8("移動"), QString::fromUtf8("設定") }));
    for (const QPushButton* button : window->structuredMenuBar->buttons)
        EXPECT_TRUE(button->isVisible());
    settle();
    window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .save(envPath("LUMEN_BINARY_DIR") + "/app_structured_bar.png");
    // Its menus open over the page with their entries in order (kept for a look).
    tlfmenubar* bar = window->structuredMenuBar;
    const QStringList moveEntries { " 閉じる", " 全画面表示", " 自動再生", " リンクへ", " リンクを戻る",
        " １つ戻る", " しおり", " 先頭へ", " 最後へ", " ％指定移動", " 目次", " 検索" };
    const QStringList settingsEntries { " お気に入り", " 縦書／横書", " 文字", " 行間隔", " 文字間隔",
        " 余白", " なぞると", " 動作色設定", " スクロール", " 表示" };
    // A menu opens as a popup of the active window: one opened while the window's activation is
    // still on its way is closed when it arrives. The window is made active, as a tap on it
    // would, and the test waits for that before opening, then for the menu on the screen.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kXServerExposeTimeoutMs));
    for (QMenu* menu : { static_cast<QMenu*>(bar->moveMenu), static_cast<QMenu*>(bar->settingsMenu) }) {
        bar->setActiveAction(menu->menuAction());
        EXPECT_TRUE(waitFor(
            [menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
            kXServerExposeTimeoutMs));
        QStringList shown;
        for (const QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                shown << action->text();
        EXPECT_EQ(shown, menu == bar->moveMenu ? moveEntries : settingsEntries);
        const QString name = menu == bar->moveMenu ? "move" : "settings";
        EXPECT_TRUE(window->screen()->grabWindow(0).toImage().save(
            envPath("LUMEN_BINARY_DIR") + "/app_structured_bar_" + name + ".png"));
        menu->hide();
        EXPECT_TRUE(waitFor([menu] { return !menu->isVisible(); }, kXServerExposeTimeoutMs));
    }

    // The position bar spans the book's text and follows the pages; a drag to its middle opens
    // the page that holds the middle of the text.
    MyScrollBar* position = window->frame->scrollBar();
    ASSERT_TRUE(position->isVisible());
    EXPECT_GT(position->total(), 0);
    EXPECT_EQ(position->total(), engine().pageIndicatorTotal);
    const int first = position->value();
    engineCommand(cmdPageForward);
    engineCommand(cmdPageForward);
    settle();
    EXPECT_GT(position->value(), first);
    EXPECT_EQ(position->value(), engine().pageIndicatorPosition);
    position->setValue(static_cast<int>(position->total() / 2));
    settle();
    StructuredPagePosition start;
    StructuredPagePosition end;
    ASSERT_TRUE(structured().structuredPageSpan(&start, &end));
    EXPECT_GE(start.entry, 1);
    EXPECT_EQ(position->value(), engine().pageIndicatorPosition);
    EXPECT_NEAR(static_cast<double>(engine().pageIndicatorPosition)
            / static_cast<double>(engine().pageIndicatorTotal),
        0.5, 0.25);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

    // Back to the list: the list's bar replaces it.
    engineCommand(cmdCloseAlt);
    settle();
    EXPECT_EQ(window->structuredMenuBar, nullptr);
    EXPECT_NE(window->listMenuBar, nullptr);
    window.reset();
    settle();
    EXPECT_FALSE(QFile::exists(books + "/MPCT01.TEC"));
    platform::setMessageAnswerHook({});
    setStructuredBookInfoReader(nullptr);
    structuredBooks.uninstall();
}

} // namespace
