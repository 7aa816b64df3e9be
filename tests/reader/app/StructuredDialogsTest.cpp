// The contents and bookmark dialogs over a real structured book (the sample KAZEMACHI.TLF) in the
// program as main wires it, on a real X server: the contents rows are the book's own titles and a
// first tap on row 0 jumps there; a row of a later entry shows that entry's page, and paging goes
// on from it; a bookmark added here holds the reading position and shows up the next time the
// dialog opens.
#include "reader/engine/bridges/OpenBook.h"
#include "tests/support/readerui/ModalDialogs.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/dialogs/MokujiDialog.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/dialogs/SioriDialog.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/menus/tlfmenubar.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "tests/support/xserver/ExposeWait.h"
#include "ReaderHome.h"

#include "platform/widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both dialogs are modal, so the checks that need an open dialog run in a callback handed to
// whenModal before the call or click that opens it. What the callbacks gather, and what the
// dialogs leave in row and in the bookmark table, is checked after that call has returned.
TEST(StructuredDialogs, ContentsAndBookmarksOfTheSampleBook)
{
    readerTestApplication("app_structured_dialogs_test");
    // Declared before the window, so that when an ASSERT ends the test early the window is
    // destroyed first, while this engine object still exists.
    StructuredBookEngine structuredBooks;
    structuredBooks.install();
    setStructuredBookInfoReader(readStructuredBookListInfo);
    installDialogLaunchers();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    const QString books = home + "/Documents/Book_Files";
    ASSERT_TRUE(QDir().mkpath(books));
    ASSERT_TRUE(QFile::copy(
        envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/KAZEMACHI.TLF", books + "/KAZEMACHI.TLF"));
    // The environment is set before TTVWindow is built. HOME points into the temporary folder, and
    // the book copied above lies in Documents/Book_Files below it.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
    qputenv("PLATFORM_SCREEN_SIZE", "480x640");
    qputenv("PLATFORM_MOUNT_TABLE", root.filePath("mounts").toLocal8Bit());
    QStringList messages;
    // The hook answers true to every box and keeps its text, so the closing check can print
    // whatever appeared. It holds a reference to the local list and is therefore removed before
    // the test returns.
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
    // The book is expected in row 1, not row 0. If that row held anything else, the checks of the
    // book kind and of the menu bar below would end the test.
    window->bookList->setCurrentRow(1);
    window->bookList->setFocus();
    QTest::keyClick(window->bookList, Qt::Key_Return);
    settle();
    ASSERT_EQ(openBook().kind(), BookKind::Structured);
    ASSERT_NE(window->structuredMenuBar, nullptr);

    const std::vector<std::string> titles = structured().tocTitles();
    ASSERT_FALSE(titles.empty()) << "the sample book has a contents list";
    int row = -1;
    // An ASSERT in here leaves only the callback, not the test, which is why the lambda must
    // return void.
    auto watch = whenModal(QStringLiteral("the contents dialog"), [&titles](QDialog& d) {
        auto& contents = static_cast<MokujiDialog&>(d);
        ASSERT_EQ(contents.tocList->count(), static_cast<int>(titles.size()));
        for (int n = 0; n < contents.tocList->count(); ++n)
            EXPECT_EQ(contents.tocList->item(n)->text(),
                QString::fromLocal8Bit(titles[static_cast<std::size_t>(n)].c_str()));
        // visualItemRect gives viewport coordinates, so the click has to go to the list's viewport
        // and not to the list widget itself.
        const QRect first = contents.tocList->visualItemRect(contents.tocList->item(0));
        QTest::mouseClick(contents.tocList->viewport(), Qt::LeftButton, {}, first.center());
    });
    const bool accepted = execMokujiDialog(&row);
    watch->cancelled = true;
    EXPECT_TRUE(accepted);
    // row started at -1, so 0 shows that the dialog wrote the chosen row and did not merely leave
    // the variable alone.
    EXPECT_EQ(row, 0);
    EXPECT_EQ(dialogOpenFlag, 0);

    BookmarkTable* table = structuredBooks.records.bookmarks();
    ASSERT_NE(table, nullptr);
    const int before = table->count;
    // The dialog is rejected right after the add button is clicked. The count checked below must
    // still have grown, so a bookmark is kept from the click on and does not depend on the dialog
    // being accepted.
    watch = whenModal(QStringLiteral("the bookmark dialog"), [](QDialog& d) {
        auto& marks = static_cast<SioriDialog&>(d);
        QTest::mouseClick(marks.addButton, Qt::LeftButton);
        d.reject();
    });
    QTest::mouseClick(window->structuredMenuBar->buttons[3], Qt::LeftButton);
    settle();
    watch->cancelled = true;
    // An added bookmark goes behind the first kAutoBookmarkCount places even if the table held
    // fewer. From 0 records the count becomes kAutoBookmarkCount + 1; from kAutoBookmarkCount + 2
    // it becomes kAutoBookmarkCount + 3. The new record is thus the last one, and count - 1 is a
    // valid index below.
    ASSERT_EQ(table->count, std::max(before, kAutoBookmarkCount) + 1);
    // A reference, not a copy: the comparison after the second dialog reads the record as the
    // table holds it then.
    const BookmarkRecord& added = table->records[static_cast<std::size_t>(table->count - 1)];
    EXPECT_TRUE(added.title.has_value());
    EXPECT_GE(added.position.offset, 0);
    EXPECT_NE(added.dateStamp[0], '\0');

    // Shown the next time, under its name.
    QStringList rows;
    watch = whenModal(QStringLiteral("the bookmark dialog"), [&rows](QDialog& d) {
        auto& marks = static_cast<SioriDialog&>(d);
        for (int n = 0; n < marks.markList->count(); ++n)
            rows << marks.markList->item(n)->text();
        d.reject();
    });
    // The first opening went through the bar's button; this one calls the bar's method directly.
    window->structuredMenuBar->Siori();
    watch->cancelled = true;
    // The list shows one row per record of the table. The count is at least 1 here, so this check
    // also guards rows.last() against an empty list, as when the callback never ran.
    ASSERT_EQ(rows.size(), table->count);
    EXPECT_EQ(rows.last(), added.title.value_or(QString()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

    // The window goes first, while the engine it used is still installed.
    window.reset();
    setDialogRunner(nullptr);
    structuredBooks.uninstall();
    platform::setMessageAnswerHook({});
    settle();
}

// The contents list as a user meets it in the sample book: 移動 > 目次, a row whose entry lies beyond
// the next one (no page turn could show it) tapped twice. The entry's page shows, and PageDown and
// q page on from it.
TEST(StructuredDialogs, AContentsRowShowsItsEntryAndPagingGoesOnFromIt)
{
    readerTestApplication("app_structured_dialogs_test");
    StructuredBookEngine structuredBooks;
    structuredBooks.install();
    setStructuredBookInfoReader(readStructuredBookListInfo);
    installDialogLaunchers();
    QTemporaryDir root;
    QString books;
    prepareReaderHome(root, &books);
    // A failed ASSERT inside prepareReaderHome returns only from that helper, so the test has to
    // look for it and stop by itself.
    if (HasFatalFailure())
        return;
    const QString book = books + "/KAZEMACHI.TLF";
    ASSERT_TRUE(QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/KAZEMACHI.TLF", book));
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
    ASSERT_NE(window->structuredMenuBar, nullptr);

    const int startEntry = structured().bookmarkPositionHere().entry;
    int row = -1;
    int target = -1;
    const int rows = static_cast<int>(structured().tocTitles().size());
    // Takes the first row that leads far enough ahead; rows without a target are passed over. With
    // startEntry 0, a row for entry 1 is refused, since paging forward could reach it, and a row
    // for entry 2 is taken.
    for (int r = 0; r < rows && row < 0; ++r) {
        char entryName[256] = {};
        char anchor[256] = {};
        if (!structured().tocItemTarget(r, entryName, anchor))
            continue;
        const int entry = structured().findEntryByName(entryName);
        if (entry > startEntry + 1) {
            row = r;
            target = entry;
        }
    }
    ASSERT_GE(row, 0) << "the sample book's contents name an entry beyond the second";

    // A deep copy, so that drawing the next page cannot alter the picture it is compared with.
    QImage shown = window->frame->pageImage().copy();
    // Two clicks on the same point are needed here, where a single one was enough for row 0 in the
    // test above.
    auto watch = whenModal(QStringLiteral("the contents dialog"), [row](QDialog& d) {
        QListWidget* list = static_cast<MokujiDialog&>(d).tocList;
        const QPoint middle = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, middle);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, middle);
    });
    window->structuredMenuBar->Mokuji();
    settle();
    watch->cancelled = true;
    // The position shows that the engine moved to the entry, the picture that the frame was drawn
    // anew; either could fail alone.
    EXPECT_EQ(structured().bookmarkPositionHere().entry, target);
    EXPECT_NE(window->frame->pageImage(), shown) << "the page did not change";

    // Position and picture are taken afresh for each key, so Q has to move on from the page
    // PageDown reached.
    for (const Qt::Key key : { Qt::Key_PageDown, Qt::Key_Q }) {
        SCOPED_TRACE(key);
        const JumpSlot before = structured().bookmarkPositionHere();
        shown = window->frame->pageImage().copy();
        QTest::keyClick(window->frame, key);
        settle();
        const JumpSlot after = structured().bookmarkPositionHere();
        // One differing field is enough, because a page turn can stay in the same entry, or even
        // the same node, and change only the offset.
        EXPECT_TRUE(after.entry != before.entry || after.node != before.node || after.offset != before.offset)
            << "no page turned";
        EXPECT_NE(window->frame->pageImage(), shown) << "the page did not change";
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

    window.reset();
    setDialogRunner(nullptr);
    structuredBooks.uninstall();
    platform::setMessageAnswerHook({});
    settle();
}

} // namespace
