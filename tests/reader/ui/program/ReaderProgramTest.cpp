// lumenReader as a whole, in process, on a real X server (the test command runs it on a
// private Xvfb): the application object and the main window on a temporary tree that holds the
// sample library. The book list, opening a book (its first page compared with render-page's PNG
// of the same page at the frame's size), page keys and the scroll bar, closing and resuming,
// cards coming and going in a fake mount table, the screen check and over-long documents.
// Driven with QTest inside the process: the screenshots are taken from the X server.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/MyScrollBar.h"
#include "reader/ui/ReaderApplication.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/menus/ListMenuBar.h"
#include "reader/ui/menus/txtmenubar.h"

#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include "platform/widgets/MessageBoxes.h"
#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "tests/reader/ui/program/PixelCompare.h"
#include "tests/support/xserver/ExposeWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

ReaderApplication* application()
{
    return readerTestApplication("ui_program_test");
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

class ReaderProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        books = home + "/Documents/Book_Files";
        QDir().mkpath(books);
        // Modified a day apart, oldest first, so that the order by date is known.
        int ageDays = 3;
        for (const char* name : { "HOSHIZORA.TXT", "KISSATEN.TXT", "KOTOBA.TLK" }) {
            const QString copy = books + "/" + name;
            ASSERT_TRUE(QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/" + name, copy));
            std::filesystem::last_write_time(copy.toStdString(),
                std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * ageDays--));
        }
        mounts = root.filePath("mounts");
        writeMounts({});
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
        qputenv("PLATFORM_SCREEN_SIZE", "480x640");
        qputenv("PLATFORM_SD_CARD", root.filePath("sd").toLocal8Bit());
        qputenv("PLATFORM_CF_CARD", root.filePath("cf").toLocal8Bit());
        qputenv("PLATFORM_MOUNT_TABLE", mounts.toLocal8Bit());
        platform::setMessageAnswerHook([this](platform::MessageKind, const QString&, const QString& text) {
            messages << text;
            return true;
        });
    }

    void TearDown() override
    {
        window.reset();
        platform::setMessageAnswerHook({});
        settle();
    }

    void writeMounts(const QStringList& points)
    {
        QFile file(mounts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("proc /proc proc rw 0 0\n");
        for (const QString& point : points)
            file.write("/dev/mmcblk0p1 " + point.toLocal8Bit() + " vfat rw 0 0\n");
    }

    // What main does: build, show, hand over, start up.
    bool start(const QString& document = QString())
    {
        window = std::make_unique<TTVWindow>();
        if (!window->frame->engineStarted())
            return false;
        ReaderApplication::showMainWidget(window.get(), true);
        if (!QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs))
            return false;
        window->takeFullScreenFromSettings();
        if (!document.isEmpty())
            window->setDocument(document);
        const bool started = window->frame->isDocumentOpen() || window->startUp();
        settle();
        return started;
    }

    // Closes the main window as the user would, and lets main tear it down.
    int closeAndExit()
    {
        int status = -1;
        QTimer::singleShot(0, window.get(), [this] { window->close(); });
        status = application()->exec();
        window.reset();
        settle();
        return status;
    }

    // Escape on the list closes the program.
    int escapeAndExit()
    {
        QTimer::singleShot(0, window.get(), [this] { QTest::keyClick(window->bookList, Qt::Key_Escape); });
        const int status = application()->exec();
        window.reset();
        settle();
        return status;
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const BookListEntry& entry : window->library().entries())
            names << entry.displayName;
        return names;
    }

    int rowOf(const QString& name) const { return static_cast<int>(listedNames().indexOf(name)); }

    void chooseRow(int row)
    {
        window->bookList->setCurrentRow(row);
        window->bookList->setFocus();
        QTest::keyClick(window->bookList, Qt::Key_Return);
        settle();
    }

    QImage frameScreenshot()
    {
        ViewFrame* frame = window->frame;
        const QPoint at = frame->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), frame->width(), frame->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir root;
    QString home;
    QString books;
    QString mounts;
    QStringList messages;
    std::unique_ptr<TTVWindow> window;
};

TEST_F(ReaderProgram, ListsSortsOpensAndTurnsPages)
{
    ASSERT_TRUE(start());
    // Nothing recorded: the internal Book_Files folder, in list mode.
    ASSERT_NE(window->listMenuBar, nullptr);
    EXPECT_EQ(window->library().currentFolder, books);
    EXPECT_EQ(window->windowTitle(), u("ルーメンリスト"));
    // The default order is by date, newest first.
    EXPECT_EQ(listedNames(), (QStringList { "..", "KOTOBA.TLK", "KISSATEN.TXT", "HOSHIZORA.TXT" }));
    window->listMenuBar->SortName();
    settle();
    EXPECT_EQ(listedNames(), (QStringList { "..", "HOSHIZORA.TXT", "KISSATEN.TXT", "KOTOBA.TLK" }));
    // The rows show the books' titles once drawn.
    const QString hoshizora = u("星空《ほしぞら》の観測所《かんそくじょ》");
    ASSERT_TRUE(waitFor([&] { return window->bookList->itemAtRow(1)->title == hoshizora; }));

    window->listMenuBar->SortTitle();
    settle();
    EXPECT_EQ(engine().theSettings->bookListSort, kSortByTitle);
    EXPECT_EQ(listedNames(), (QStringList { "..", "KOTOBA.TLK", "HOSHIZORA.TXT", "KISSATEN.TXT" }));
    EXPECT_EQ(window->bookList->currentRow, 0);
    // Each row shows its own file name and title after the sort.
    for (int row = 1; row < 4; ++row) {
        const BookListEntry& entry = window->library().entries()[static_cast<std::size_t>(row)];
        EXPECT_TRUE(entry.path.endsWith("/" + window->bookList->itemAtRow(row)->fileName));
        EXPECT_EQ(window->bookList->itemAtRow(row)->title, entry.title);
    }
    EXPECT_EQ(window->bookList->itemAtRow(2)->title, hoshizora);

    // The display font render-page draws with: the first TEC family of the font folder.
    QStringList families;
    ASSERT_GE(fontFamilyCatalog(families), 1);
    setFontFamily(families.at(0));
    chooseRow(rowOf("HOSHIZORA.TXT"));
    ASSERT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(window->listMenuBar, nullptr);
    ASSERT_NE(window->textMenuBar, nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith(hoshizora + " - "));
    ASSERT_TRUE(waitFor([&] { return window->frame->isVisible() && viewerUi().pageReady; }));
    settle();

    // The first page on the screen is render-page's first page at the frame's size. The X server
    // shows the page once the program's paint has reached it: the screen is read until it does.
    const QString png = root.filePath("page1.png");
    QProcess render;
    render.start(envPath("LUMEN_BINARY_DIR") + "/bin/render-page",
        { books + "/HOSHIZORA.TXT", png, "--mode", "0", "--size",
            QString("%1x%2").arg(window->frame->width()).arg(window->frame->height()), "--page", "1",
            "--fonts", envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts" });
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
    QImage shown;
    int differing = -1;
    waitFor([&] {
        shown = frameScreenshot();
        differing = expected.size() == shown.size() ? differingPixels(expected, shown) : -1;
        return differing == 0;
    });
    ASSERT_EQ(expected.size(), shown.size());
    if (differing > 0) {
        shown.save(root.filePath("shown.png"));
        QFile::copy(root.filePath("shown.png"), envPath("LUMEN_BINARY_DIR") + "/ui_program_shown.png");
        QFile::copy(png, envPath("LUMEN_BINARY_DIR") + "/ui_program_expected.png");
    }
    EXPECT_EQ(differing, 0) << differing << " pixels differ";

    // Page keys move through the book, and the scroll bar follows.
    engineCommand(cmdToggleScrollBar);
    settle();
    ASSERT_NE(viewScrollBar, nullptr);
    ASSERT_TRUE(waitFor([] { return viewScrollBar->isVisible(); }));
    const std::int64_t first = currentPageOffset();
    const int barAtFirst = viewScrollBar->value();
    QTest::keyClick(window->frame, Qt::Key_PageDown);
    QTest::keyClick(window->frame, Qt::Key_PageDown);
    settle();
    const std::int64_t third = currentPageOffset();
    EXPECT_GT(third, first);
    EXPECT_GT(viewScrollBar->value(), barAtFirst);
    QTest::keyClick(window->frame, Qt::Key_PageUp);
    settle();
    EXPECT_LT(currentPageOffset(), third);
    EXPECT_GT(currentPageOffset(), first);
}

TEST_F(ReaderProgram, CloseSavesOnceAndStartingAgainResumes)
{
    ASSERT_TRUE(start());
    chooseRow(rowOf("KISSATEN.TXT"));
    ASSERT_TRUE(window->frame->isDocumentOpen());
    QTest::keyClick(window->frame, Qt::Key_PageDown);
    QTest::keyClick(window->frame, Qt::Key_PageDown);
    settle();
    const std::int64_t page = currentPageOffset();
    ASSERT_GT(page, 0);
    EXPECT_EQ(closeAndExit(), 0);

    QFile settings(home + "/lumenReader");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray record = settings.readAll();
    EXPECT_EQ(record.size(), 11396);
    EXPECT_TRUE(record.startsWith("RUD2.2"));
    QFile hidden(home + "/lumenReaderH");
    ASSERT_TRUE(hidden.open(QIODevice::ReadOnly));
    EXPECT_EQ(hidden.readAll(), QByteArray("TTH1.00\0\0\0\0\0", 12));

    ASSERT_TRUE(start());
    ASSERT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(QString::fromLocal8Bit(engine().theSettings->bookPath), books + "/KISSATEN.TXT");
    EXPECT_EQ(currentPageOffset(), page);

    // Back to the list: the folder is recorded, and the next start lists it with the book selected.
    engineCommand(cmdCloseAlt);
    settle();
    ASSERT_NE(window->listMenuBar, nullptr);
    EXPECT_EQ(QString::fromLocal8Bit(engine().theSettings->bookPath), books + "/");
    EXPECT_EQ(window->bookList->currentRow, rowOf("KISSATEN.TXT"));
    EXPECT_EQ(escapeAndExit(), 0);
    ASSERT_TRUE(start());
    EXPECT_FALSE(window->frame->isDocumentOpen());
    EXPECT_EQ(window->library().currentFolder, books);
}

TEST_F(ReaderProgram, ClosingInFullScreenIsClean)
{
    ASSERT_TRUE(start());
    chooseRow(rowOf("HOSHIZORA.TXT"));
    ASSERT_TRUE(window->frame->isDocumentOpen());
    toggleFullScreen();
    settle();
    EXPECT_TRUE(window->frame->isWindow());
    EXPECT_EQ(engine().theSettings->fullScreen, 1);
    EXPECT_EQ(closeAndExit(), 0);
    // Resumed in full screen: the word became pending, and the book came up full screen.
    ASSERT_TRUE(start());
    EXPECT_TRUE(window->frame->isDocumentOpen());
    settle();
    EXPECT_TRUE(window->frame->isWindow());
}

TEST_F(ReaderProgram, CardsComingAndGoingUpdateTheStorageList)
{
    const QString sd = root.filePath("sd");
    QDir().mkpath(sd + "/Documents/Book_Files");
    ASSERT_TRUE(QFile::copy(books + "/KOTOBA.TLK", sd + "/Documents/Book_Files/CARD.TLK"));
    ASSERT_TRUE(start());
    ListMenuBar* bar = window->listMenuBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->folderCombo->count(), 1);
    EXPECT_FALSE(bar->folderCombo->isEnabled());

    writeMounts({ sd });
    platform::MessageChannel::send("QPE/Card", "mtabChanged()");
    settle();
    bar = window->listMenuBar;
    ASSERT_EQ(bar->folderCombo->count(), 2);
    EXPECT_EQ(bar->folderCombo->itemText(1), u("SDカード"));
    EXPECT_TRUE(bar->folderCombo->isEnabled());

    emit bar->folderCombo->activated(1);
    settle();
    EXPECT_EQ(window->library().currentFolder, sd + "/Documents/Book_Files");
    EXPECT_EQ(window->listMenuBar->folderCombo->currentIndex(), 1);
    chooseRow(rowOf("CARD.TLK"));
    ASSERT_TRUE(window->frame->isDocumentOpen());

    // The card goes: the book on it is closed back to the list, of internal storage.
    writeMounts({});
    platform::MessageChannel::send("QPE/Card", "mtabChanged()");
    settle();
    EXPECT_FALSE(window->frame->isDocumentOpen());
    ASSERT_NE(window->listMenuBar, nullptr);
    EXPECT_EQ(window->library().currentFolder, books);
    EXPECT_EQ(window->listMenuBar->folderCombo->count(), 1);

    // A marker on a mounted card also makes it unusable.
    writeMounts({ sd });
    QFile(sd + "/NotAvailable").open(QIODevice::WriteOnly);
    platform::MessageChannel::send("QPE/Card", "mtabChanged()");
    settle();
    EXPECT_EQ(window->listMenuBar->folderCombo->count(), 1);
}

TEST_F(ReaderProgram, SmallScreenIsRefused)
{
    qputenv("PLATFORM_SCREEN_SIZE", "639x479");
    EXPECT_FALSE(start());
    EXPECT_EQ(messages, QStringList { u("この機種では実行できません") });
    window->abandon();
    window.reset();
    EXPECT_FALSE(QFile::exists(home + "/lumenReader"));
    EXPECT_FALSE(QFile::exists(home + "/lumenReaderH"));
}

TEST_F(ReaderProgram, DocumentsHandedOver)
{
    const QString tooLong = books + "/" + QString(255 - books.toLocal8Bit().size(), 'x');
    ASSERT_EQ(tooLong.toLocal8Bit().size(), 256);
    ASSERT_TRUE(start(tooLong));
    EXPECT_EQ(messages, QStringList { u("ファイル名が長すぎます") });
    EXPECT_FALSE(window->frame->isDocumentOpen());
    EXPECT_NE(window->listMenuBar, nullptr);

    window->setDocument(books + "/KOTOBA.TLK");
    settle();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    const std::int64_t page = currentPageOffset();
    QTest::keyClick(window->frame, Qt::Key_PageDown);
    settle();
    const std::int64_t moved = currentPageOffset();
    ASSERT_NE(moved, page);
    // The same book again changes nothing (it is not reopened at its saved position).
    window->setDocument(books + "/KOTOBA.TLK");
    settle();
    EXPECT_EQ(currentPageOffset(), moved);
    // A book that does not open leaves the list of its folder.
    messages.clear();
    window->setDocument(books + "/MISSING.TXT");
    settle();
    EXPECT_FALSE(window->frame->isDocumentOpen());
    ASSERT_NE(window->listMenuBar, nullptr);
    EXPECT_EQ(window->library().currentFolder, books);
}

// A book handed over by its handheld name ("/mnt/card/...", under 256 bytes) whose local path
// on the card is longer than the settings' 256-byte fields hold is refused with its warning and
// leaves the settings alone. Cut to 255 bytes its path named the file beside it, which was opened
// in its place. A local path of 255 bytes opens.
TEST_F(ReaderProgram, AHandedOverBookWhosePathTheSettingsCannotHoldIsRefused)
{
    const QString card = root.filePath("sd");
    ASSERT_TRUE(QDir().mkpath(card));
    writeMounts({ card });
    const int stem = 256 - static_cast<int>(card.toLocal8Bit().size()) - 1 - 4;
    const QString tooLong = QString(stem, 'L') + ".TXT";
    const QString cut = QString(stem, 'L') + ".TX";
    const QString fits = QString(stem - 1, 'F') + ".TXT";
    for (const QString& name : { tooLong, cut, fits })
        ASSERT_TRUE(
            QFile::copy(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/KISSATEN.TXT", card + "/" + name));
    ASSERT_EQ((card + "/" + tooLong).toLocal8Bit().size(), 256);
    ASSERT_LT(("/mnt/card/" + tooLong).toLocal8Bit().size(), 256);

    ASSERT_TRUE(start());
    messages.clear();
    window->setDocument("/mnt/card/" + tooLong);
    settle();
    EXPECT_EQ(messages, QStringList { u("ファイル名が長すぎます") });
    EXPECT_FALSE(window->frame->isDocumentOpen());
    // The list shows the book's folder, and the settings remember that.
    EXPECT_EQ(QByteArray(engine().theSettings->bookPath), (card + "/").toLocal8Bit());
    EXPECT_EQ(engine().theSettings->recentBooks[0].path[0], '\0');

    messages.clear();
    window->setDocument("/mnt/card/" + fits);
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(QByteArray(engine().theSettings->bookPath), (card + "/" + fits).toLocal8Bit());
}

TEST_F(ReaderProgram, TapsSelectThenOpen)
{
    QDir().mkpath(books + "/sub");
    ASSERT_TRUE(QFile::copy(books + "/KOTOBA.TLK", books + "/sub/INNER.TLK"));
    ASSERT_TRUE(start());
    window->listMenuBar->SortName();
    settle();
    auto tap = [this](int row) {
        QListWidget* list = window->bookList;
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        settle();
    };
    const int sub = rowOf("sub");
    ASSERT_GT(sub, 0);
    tap(sub);
    EXPECT_EQ(window->library().currentFolder, books);
    tap(sub);
    EXPECT_EQ(window->library().currentFolder, books + "/sub");
    const int inner = rowOf("INNER.TLK");
    tap(inner);
    EXPECT_FALSE(window->frame->isDocumentOpen());
    tap(inner);
    EXPECT_TRUE(window->frame->isDocumentOpen());
    engineCommand(cmdCloseAlt);
    settle();
    // A double tap on the parent row goes up at once; the folder left is selected. (The view's
    // own double-click detection is the toolkit's: its two signals are sent here.)
    ASSERT_EQ(window->library().currentFolder, books + "/sub");
    window->bookList->setCurrentRow(0);
    emit window->bookList->itemClicked(window->bookList->item(0));
    emit window->bookList->itemDoubleClicked(window->bookList->item(0));
    settle();
    EXPECT_EQ(window->library().currentFolder, books);
    EXPECT_EQ(window->bookList->currentRow, rowOf("sub"));
}

} // namespace

namespace {

// A book that does not open says why (it used to leave the list without a word); a FIFO or a
// device is refused by its kind without being opened (the open would hang the program). A name
// in Shift_JIS, as on an old card, is listed and opens with all its bytes.
TEST_F(ReaderProgram, ABookThatDoesNotOpenSaysWhyAndAShiftJisNameOpens)
{
    const QByteArray folder = books.toLocal8Bit();
    ASSERT_EQ(::mkfifo(folder + "/PIPE.TXT", 0600), 0);
    ASSERT_EQ(::mkdir(folder + "/FOLDER.TXT", 0700), 0);
    ASSERT_TRUE(QFile(books + "/EMPTY.TXT").open(QIODevice::WriteOnly));
    const QByteArray sjisName("\x96\x7B.TXT"); // "本.TXT"
    const QByteArray sjisPath = folder + "/" + sjisName;
    std::filesystem::copy_file(envPath("LUMEN_SOURCE_DIR").toStdString() + "/samples/Book_Files/KISSATEN.TXT",
        sjisPath.toStdString());

    ASSERT_TRUE(start());
    EXPECT_GE(rowOf(platform::decodeFileName(sjisName)), 0);
    struct Case {
        const char* book;
        const char* message;
    };
    for (const Case& c : { Case { "/MISSING.TXT", "ファイルが見つかりません。" },
             Case { "/FOLDER.TXT", "フォルダは開けません。" },
             Case { "/PIPE.TXT", "このファイルは開けません。" },
             Case { "/EMPTY.TXT", "ファイルが空です。" } }) {
        SCOPED_TRACE(c.book);
        messages.clear();
        window->setDocument(books + c.book);
        settle();
        EXPECT_EQ(messages, QStringList { u(c.message) });
        EXPECT_FALSE(window->frame->isDocumentOpen());
        EXPECT_NE(window->listMenuBar, nullptr);
        EXPECT_EQ(window->library().currentFolder, books);
    }

    messages.clear();
    window->setDocument(platform::decodeFileName(sjisPath));
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(QByteArray(engine().theSettings->bookPath), sjisPath);
}

} // namespace
