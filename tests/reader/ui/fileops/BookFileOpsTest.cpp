// The library's file operations driven through the book-list menu bar on a temporary tree: the
// internal book folder, an SD card (a folder) and a CF card (a small tmpfs mounted for the test,
// or, where mounting is not permitted, a file-size limit standing in for its size), both named in
// a test mount table. Questions are answered through the message hook; warnings, the copy caution
// and busy texts are recorded by the front-end fake.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/library/BookFileOperations.h"
#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/menus/ListMenuBar.h"

#include "reader/engine/records/FileCopy.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/widgets/MessageBoxes.h"

#include "tests/support/engine/RecordingFrontEnd.h"
#include "tests/support/files/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr rlim_t kCfCardBytes = 96 * 1024;

void ensureApplication()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The application itself is never deleted and serves every test in the process.
        static int argc = 1;
        static char name[] = "ui_fileops_test";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The ASSERT macros need a function returning void, and a failure leaves only this helper: the
// test is marked failed but the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name in the folder, hidden ones (a copy under way) included.
QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Byte i is (i * 7 + seed) mod 256: seed 1 gives 1, 8, 15 and so on. The pattern repeats only
// after 256 bytes, and different small seeds differ at each position, so swapped, shifted or
// truncated copies show up in a comparison.
QByteArray bytesOf(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

// Lists for real, as the main window does.
struct ListingHost : BookListHost {
    BookLibrary lib;
    PendingMove pending;
    // Both pointers are set by the fixture after it has built the objects, and refreshList() uses
    // them unchecked, so no listing may happen before that.
    Listbook* list = nullptr;
    ListMenuBar* bar = nullptr;
    BookLibrary& library() override { return lib; }
    void refreshList() override
    {
        // The order matters: the folder is prepared and listed first, since the bar's flag, the
        // row to select and the fill all depend on the resulting rows.
        lib.prepareCurrentFolder();
        lib.list(kSortByName);
        bar->setListNotEmpty(lib.rowCount() > 0);
        // As the main window does: the row asked for is taken once, else the first row.
        const int row = lib.rowToSelect(list->pathToSelect, {}, false);
        // Cleared once used, so that a later refresh does not jump back to the same book.
        list->pathToSelect.clear();
        list->fill(row);
        list->updateSelectedPaths();
    }
    bool openInViewer(const QString&) override { return false; }
    void switchMenuBar(bool) override { }
    void setCaption(const QString&) override { }
    void restorePendingFullScreen() override { }
    void openStorageChoice() override { }
    void goUpFolder() override { }
    void closeProgram() override { }
    PendingMove* pendingMove() override { return &pending; }
};

// One yes/no question as shown to the user. Warnings do not end up here; tests look for them in
// the front-end fake.
struct Question {
    QString caption;
    QString text;
};

// Builds a fresh tree, environment, settings and menu bar for each test. Tests fill a folder, call
// showFolder() to make a book current, queue answers if the default yes is not wanted, call a menu
// slot, and then check files, recent books and hidden titles.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        sd = root.filePath("sd");
        cf = root.filePath("cf");
        QDir().mkpath(home);
        QDir().mkpath(sd);
        QDir().mkpath(cf);
        // Mounting usually needs privileges. On failure cf stays an ordinary folder without a size
        // of its own, and cfMounted tells the tests to impose a file-size limit instead.
        cfMounted = ::mount("tmpfs", cf.toLocal8Bit().constData(), "tmpfs", 0,
                        QByteArray("size=" + QByteArray::number(qulonglong(kCfCardBytes))).constData())
            == 0;
        internal = home + "/Documents/Book_Files";
        sdBooks = sd + "/Documents/Book_Files";
        cfBooks = cf + "/Documents/Book_Files";
        // Made after the mount, because a tmpfs mounted over cf would hide anything created there
        // earlier.
        for (const QString& folder : { internal, sdBooks, cfBooks })
            QDir().mkpath(folder);
        // Written in the layout of /proc/mounts: device, mount point, type, options and two
        // numbers. The SD line names a plain folder, so its device and type exist only in this
        // table.
        writeFile(root.filePath("mounts"),
            QString("proc /proc proc rw 0 0\n/dev/sdz1 %1 vfat rw 0 0\ntmpfs %2 tmpfs rw 0 0\n")
                .arg(sd, cf)
                .toLocal8Bit());
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_SD_CARD", sd.toLocal8Bit());
        qputenv("PLATFORM_CF_CARD", cf.toLocal8Bit());
        qputenv("PLATFORM_MOUNT_TABLE", root.filePath("mounts").toLocal8Bit());
        connectEngineLayers();
        engine().theSettings = &settings;
        platform::setMessageAnswerHook(
            [this](platform::MessageKind kind, const QString& caption, const QString& text) {
                // A warning is acknowledged without consuming a queued answer, so the answers
                // deque lines up with the questions alone.
                if (kind == platform::MessageKind::Warning)
                    return true;
                questions.push_back({ caption, text });
                // With nothing queued the reply is yes, so a test needs answers only for a no or
                // to spell out a sequence.
                if (answers.empty())
                    return true;
                const bool answer = answers.front();
                answers.pop_front();
                return answer;
            });
        // The bar takes the list's pointer, so the list is built first. The host gets both only
        // afterwards, before its first refresh.
        list = std::make_unique<Listbook>(&host);
        bar = std::make_unique<ListMenuBar>(&host, list.get());
        host.list = list.get();
        host.bar = bar.get();
        // Several tests put the book under test among the hidden titles and still have to find its
        // row in the listing.
        host.lib.showHiddenTitles = true;
    }

    void TearDown() override
    {
        // Reverse of the building order: the bar holds a pointer to the list, so it goes first.
        bar.reset();
        list.reset();
        // The hook captures this fixture and the engine points at its settings member. Both are
        // detached here, before the fixture is destroyed.
        platform::setMessageAnswerHook({});
        engine().theSettings = nullptr;
        // A lazy unmount succeeds even if something still has the card open. It has to come before
        // the temporary tree is removed, which happens when the root member is destroyed after
        // TearDown.
        if (cfMounted)
            ::umount2(cf.toLocal8Bit().constData(), MNT_DETACH);
        for (const char* name : { "PLATFORM_SD_CARD", "PLATFORM_CF_CARD", "PLATFORM_MOUNT_TABLE" })
            qunsetenv(name);
    }

    // Lists `folder` and makes the row of `path` current (as a tap would).
    void showFolder(const QString& folder, const QString& path = QString())
    {
        host.lib.currentFolder = folder;
        list->currentRow = 0;
        host.refreshList();
        // Runs after the refresh because rows exist only then. If no entry has this path, as with
        // the default empty one, the row chosen by the refresh stays current.
        for (int row = 0; row < host.lib.rowCount(); ++row) {
            if (host.lib.entries()[static_cast<std::size_t>(row)].path == path) {
                list->currentRow = row;
                list->updateSelectedPaths();
            }
        }
    }

    // A book with a user-data and an option file beside it (any bytes: a move copies them whole).
    struct Book {
        QByteArray text;
        QByteArray userData;
        QByteArray options;
    };
    // The three files share the stem and differ only in extension, which is how the tests expect
    // them to travel together.
    static void writeBook(const QString& folder, const QString& stem, const Book& book)
    {
        writeFile(folder + "/" + stem + ".TXT", book.text);
        writeFile(folder + "/" + stem + ".udt", book.userData);
        writeFile(folder + "/" + stem + ".cop", book.options);
    }
    static void expectBook(const QString& folder, const QString& stem, const Book& book)
    {
        EXPECT_EQ(readFile(folder + "/" + stem + ".TXT"), book.text);
        EXPECT_EQ(readFile(folder + "/" + stem + ".udt"), book.userData);
        EXPECT_EQ(readFile(folder + "/" + stem + ".cop"), book.options);
    }

    void setRecent(int slot, const QString& path)
    {
        const QByteArray bytes = path.toLocal8Bit();
        // The whole field is zeroed first because the copy below brings no terminator, and a
        // shorter path would otherwise keep the tail of the older one. The path must be shorter
        // than the field.
        std::memset(settings.recentBooks[slot].path, 0, sizeof settings.recentBooks[slot].path);
        std::memcpy(
            settings.recentBooks[slot].path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Gives each slot a distinct non-zero word beside its path: slot 0 gets 1, slot 1 gets 2.
        settings.recentBooks[slot].bookWords[0] = slot + 1;
    }
    QStringList recentPaths() const
    {
        QStringList paths;
        for (const RecentBookEntry& entry : settings.recentBooks)
            paths << QString::fromLocal8Bit(entry.path);
        // Only the empty slots at the end are dropped. A gap in the middle stays as an empty
        // string, so a list that was not closed up fails the comparison.
        while (!paths.isEmpty() && paths.last().isEmpty())
            paths.removeLast();
        return paths;
    }
    bool isHidden(const QString& path) const { return host.lib.findHiddenTitle(path) >= 0; }

    // Declared first and so destroyed last, which keeps the tree on disk until the other members
    // are gone.
    QTemporaryDir root;
    QString home, sd, cf, internal, sdBooks, cfBooks;
    bool cfMounted = false;
    ViewerSettings settings;
    RecordingFrontEnd frontEndFake;
    std::vector<Question> questions;
    std::deque<bool> answers;
    ListingHost host;
    std::unique_ptr<Listbook> list;
    std::unique_ptr<ListMenuBar> bar;
};

TEST_F(FileOps, BookWithItsFilesGoesToEachCardAndBack)
{
    const Book book { bytesOf(5000, 1), bytesOf(700, 2), bytesOf(90, 3) };
    writeBook(internal, "a", book);
    // Written long ago: every hop keeps the files' time, to the millisecond.
    const QDateTime written(QDate(2021, 4, 5), QTime(12, 37, 9, 250), Qt::UTC);
    for (const char* name : { "a.TXT", "a.udt", "a.cop" }) {
        QFile file(internal + "/" + name);
        ASSERT_TRUE(
            file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // One leg of the round trip: the menu slot to call and the folder where the book should
    // arrive.
    struct Hop {
        const char* name;
        QString from;
        void (ListMenuBar::*slot)();
        QString to;
    };
    // The order is part of the test, since each hop starts from the files the previous one
    // delivered. All three together are 5790 bytes, well within the CF card.
    const Hop hops[] = {
        { "to the SD card", internal, &ListMenuBar::MoveSDCard, sdBooks },
        { "SD to CF", sdBooks, &ListMenuBar::MoveCFCard, cfBooks },
        { "CF back to internal storage", cfBooks, &ListMenuBar::MoveHard, internal },
    };
    for (const Hop& hop : hops) {
        SCOPED_TRACE(hop.name);
        const QString source = hop.from + "/a.TXT";
        // The book sits between two other entries, so the check below proves both that it is
        // removed and that the later entry moves up to close the gap.
        setRecent(0, root.filePath("other.TXT"));
        setRecent(1, source);
        setRecent(2, root.filePath("last.TXT"));
        host.lib.hiddenTitles.clear();
        host.lib.hiddenTitles.add(source.toLocal8Bit());
        showFolder(hop.from, source);
        questions.clear();
        // Questions and recorded calls are reset for each hop, so that the counts below belong to
        // this move alone.
        frontEndFake.clear();
        (bar.get()->*hop.slot)();

        expectBook(hop.to, "a", book);
        EXPECT_EQ(namesIn(hop.to), (QStringList { "a.TXT", "a.cop", "a.udt" }));
        for (const char* name : { "a.TXT", "a.udt", "a.cop" })
            EXPECT_EQ(QFileInfo(hop.to + "/" + name).lastModified().toUTC().toString(Qt::ISODateWithMs),
                written.toString(Qt::ISODateWithMs))
                << name;
        // The listing followed the book.
        EXPECT_EQ(host.lib.currentFolder.toStdString(), hop.to.toStdString());
        EXPECT_EQ(namesIn(hop.from), QStringList {});
        EXPECT_EQ(recentPaths(), (QStringList { root.filePath("other.TXT"), root.filePath("last.TXT") }));
        EXPECT_FALSE(isHidden(source));
        // Only the confirmation is asked: the target folder holds no file of that name, so no
        // clash question follows.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].caption, u("移動"));
        EXPECT_TRUE(questions[0].text.endsWith(u("｣\nを移動しますか？")));
        ASSERT_FALSE(frontEndFake.warnings.empty());
        EXPECT_EQ(frontEndFake.warnings[0].text, u(kCopyCaution));
        // The busy text appears once for the whole move, not once for each of the three files.
        EXPECT_EQ(frontEndFake.countCalls("status:移動しています..."), 1);
    }
}

TEST_F(FileOps, NameClashKeepsBothOnYesAndEverythingOnNo)
{
    struct Case {
        const char* name;
        bool answer;
        int namesAtTarget;
        bool sourceKept;
    };
    // With yes the target holds the old a.TXT plus the three moved files, 4 names in all. With no
    // it holds just the old one.
    const Case cases[] = {
        { "Yes: a free name beside the other", true, 4, false },
        { "No: nothing moves", false, 1, true },
    };
    const Book book { bytesOf(3000, 4), "U", "C" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since the yes case leaves its renamed copies behind and would
        // upset the count of the next.
        QDir(sdBooks).removeRecursively();
        QDir().mkpath(sdBooks);
        writeFile(sdBooks + "/a.TXT", "already here");
        writeBook(internal, "a", book);
        showFolder(internal, internal + "/a.TXT");
        questions.clear();
        // The first answer confirms the move itself, the second replies to the name clash.
        answers = { true, c.answer };
        bar->MoveSDCard();
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_EQ(questions[1].caption, QString());
        EXPECT_EQ(questions[1].text, u(kNameClashQuestion));
        EXPECT_EQ(readFile(sdBooks + "/a.TXT"), QByteArray("already here"));
        const QStringList atTarget = namesIn(sdBooks);
        EXPECT_EQ(atTarget.size(), c.namesAtTarget) << atTarget.join(' ').toStdString();
        if (c.answer) {
            // HHMMSS, a counter, and the book's extension.
            const QStringList copies = QDir(sdBooks).entryList({ "?????????.TXT" }, QDir::Files);
            ASSERT_EQ(copies.size(), 1);
            const QString stem = copies[0].left(9);
            expectBook(sdBooks, stem, book);
        }
        EXPECT_EQ(QFile::exists(internal + "/a.TXT"), c.sourceKept);
        if (c.sourceKept) {
            expectBook(internal, "a", book);
        }
    }
}

TEST_F(FileOps, MoveEntriesFollowTheFolderAndTheCards)
{
    writeBook(internal, "a", { "x", "u", "c" });
    writeBook(sdBooks, "b", { "x", "u", "c" });
    writeBook(cfBooks, "c", { "x", "u", "c" });
    // The three flags are the expected enabled states of the internal, CF and SD entries; the
    // storage that holds the book is the one switched off.
    struct Case {
        QString folder;
        QString book;
        bool hard, cfCard, sdCard;
    };
    const Case cases[] = {
        { internal, internal + "/a.TXT", false, true, true },
        { sdBooks, sdBooks + "/b.TXT", true, true, false },
        { cfBooks, cfBooks + "/c.TXT", true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        showFolder(c.folder, c.book);
        bar->popupshow();
        EXPECT_TRUE(bar->moveMenuAction->isEnabled());
        EXPECT_EQ(bar->moveHardAction->isEnabled(), c.hard);
        EXPECT_EQ(bar->moveCfAction->isEnabled(), c.cfCard);
        EXPECT_EQ(bar->moveSdAction->isEnabled(), c.sdCard);
    }
    // A card with its marker is not offered.
    writeFile(sd + "/NotAvailable", "");
    showFolder(internal, internal + "/a.TXT");
    bar->popupshow();
    EXPECT_FALSE(bar->moveSdAction->isEnabled());
    // An empty listing offers nothing to delete, move or paste.
    host.lib.clearEntries();
    bar->setListNotEmpty(false);
    // Text is on the clipboard so that the disabled paste entry is due to the empty listing and
    // not to a lack of anything to paste.
    QGuiApplication::clipboard()->setText("text");
    bar->popupshow();
    EXPECT_FALSE(bar->deleteMenuAction->isEnabled());
    EXPECT_FALSE(bar->moveMenuAction->isEnabled());
    EXPECT_FALSE(bar->pasteAction->isEnabled());
}

// A book or one of its files that does not fit on the card, or that cannot be read whole: the
// move stops with the warning, nothing of it is at the target, and the source and its entries
// are as they were.
TEST_F(FileOps, FailedCopyLeavesNothingAtTheTargetAndTheSourceWhole)
{
    struct Case {
        const char* name;
        Book book;
        bool unreadableOptions; // the option file reads with an I/O error
        bool toCf;
    };
    // The first case fails on the text itself. In the second the 4000-byte text fits and only the
    // option file is too big, so files that could be copied must not remain either. The third has
    // plenty of room and fails on reading.
    const Case cases[] = {
        { "book larger than the card", { bytesOf(int(kCfCardBytes) * 2, 5), "U", "C" }, false, true },
        { "option file larger than the card", { bytesOf(4000, 6), "U", bytesOf(int(kCfCardBytes) * 2, 7) },
            false, true },
        { "option file with a read error", { bytesOf(4000, 8), "U", "" }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failed moves leave their source in place, so the files of the previous case are cleared
        // before the next book is written.
        for (const QString& name : namesIn(internal))
            QFile::remove(internal + "/" + name);
        writeBook(internal, "a", c.book);
        if (c.unreadableOptions) {
            // Reading the process's own memory at offset 0 fails with EIO, after an open that works.
            QFile::remove(internal + "/a.cop");
            ASSERT_EQ(::symlink("/proc/self/mem", (internal + "/a.cop").toLocal8Bit().constData()), 0);
        }
        const QString source = internal + "/a.TXT";
        setRecent(0, source);
        host.lib.hiddenTitles.clear();
        host.lib.hiddenTitles.add(source.toLocal8Bit());
        showFolder(internal, source);
        frontEndFake.clear();
        {
            // Applied only when the CF card is not a real tmpfs. The inner scope lifts the limit
            // again before the checks run.
            std::optional<testfiles::FileSizeLimit> limit;
            if (c.toCf && !cfMounted)
                limit.emplace(kCfCardBytes);
            if (c.toCf)
                bar->MoveCFCard();
            else
                bar->MoveSDCard();
        }
        // The read error is reported with this same no-space text, so one check serves all three
        // cases.
        EXPECT_TRUE(frontEndFake.sawWarning(u(kNoSpaceMessage)));
        EXPECT_EQ(namesIn(c.toCf ? cfBooks : sdBooks), QStringList {});
        EXPECT_EQ(readFile(source), c.book.text);
        EXPECT_EQ(readFile(internal + "/a.udt"), c.book.userData);
        if (!c.unreadableOptions) {
            EXPECT_EQ(readFile(internal + "/a.cop"), c.book.options);
        }
        EXPECT_EQ(recentPaths(), QStringList { source });
        EXPECT_TRUE(isHidden(source));
    }
}

TEST(RecentBooks, OnlyTheWholePathMatches)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> entries; // slot, path
        bool firstOnly;
        QStringList expected; // the list after, up to its last used slot
    };
    const char* book = "/b/a.TXT";
    // The names count slots from 1, the entries from 0. In the first case the match at index 4
    // goes and "/b/y" moves from index 5 to 4, while the empty slots 1 to 3 stay, so gaps are not
    // squeezed out. In the last case "/b/a.TXT2" starts with all 8 characters of the book's path,
    // so comparing just that length would wrongly remove it.
    const Case cases[] = {
        { "match at slot 5", { { 0, "/b/x" }, { 4, book }, { 5, "/b/y" } }, false,
            { "/b/x", "", "", "", "/b/y" } },
        { "match at slot 32", { { 0, "/b/x" }, { 31, book } }, false, { "/b/x" } },
        { "two adjacent matches", { { 0, book }, { 1, book }, { 2, "/b/z" } }, false, { "/b/z" } },
        { "only the first with firstOnly", { { 0, book }, { 1, book }, { 2, "/b/z" } }, true,
            { book, "/b/z" } },
        { "longer path and case sibling kept", { { 0, "/b/a.TXT2" }, { 1, "/b/A.txt" }, { 2, "/b/a.TX" } },
            false, { "/b/a.TXT2", "/b/A.txt", "/b/a.TX" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each case, so that slots not listed in it hold no path from an earlier
        // one.
        auto settings = std::make_unique<ViewerSettings>();
        for (const auto& [slot, path] : c.entries)
            std::strcpy(settings->recentBooks[slot].path, path);
        removeRecentBooks(*settings, book, std::strlen(book), c.firstOnly);
        QStringList paths;
        for (const RecentBookEntry& entry : settings->recentBooks)
            paths << QString::fromLocal8Bit(entry.path);
        while (!paths.isEmpty() && paths.last().isEmpty())
            paths.removeLast();
        EXPECT_EQ(paths, c.expected);
        // Moving entries up must leave the last slot empty, not a second copy of its neighbour.
        EXPECT_EQ(settings->recentBooks[kRecentBookCount - 1].path[0], '\0');
    }
}

TEST_F(FileOps, DeletingTakesOnlyThatBooksEntries)
{
    writeBook(internal, "a", { "book", "u", "c" });
    // Its name begins with the whole name of the deleted book, so it shows that files are not
    // picked by prefix.
    writeFile(internal + "/a.TXT2", "");
    const QString book = internal + "/a.TXT";
    // The book is entered twice, in slots 0 and 2. Both must go, while the path differing in case
    // and the shorter one stay and move together.
    setRecent(0, book);
    setRecent(1, internal + "/A.txt");
    setRecent(2, book);
    setRecent(3, internal + "/a.TX");
    showFolder(internal, book);
    answers = { true };
    bar->deldel();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, u("削除"));
    EXPECT_TRUE(questions[0].text.endsWith(u("｣\nを削除しますか？")));
    EXPECT_EQ(namesIn(internal), QStringList { "a.TXT2" });
    EXPECT_EQ(recentPaths(), (QStringList { internal + "/A.txt", internal + "/a.TX" }));
}

TEST_F(FileOps, BookmarkInfoGoesAndTheBookStays)
{
    writeBook(internal, "a", { "book", "u", "c" });
    const QString book = internal + "/a.TXT";
    setRecent(0, internal + "/a.TX");
    setRecent(1, book);
    setRecent(2, book);
    showFolder(internal, book);
    bar->delsiori();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.endsWith(u("｣\nのしおり情報を削除しますか？")));
    EXPECT_EQ(namesIn(internal), QStringList { "a.TXT" });
    // Two entries for the book went in and one is left: this action drops only the first match,
    // unlike deleting the book, which drops them all.
    EXPECT_EQ(recentPaths(), (QStringList { internal + "/a.TX", book }));
}

TEST_F(FileOps, PasteWritesShiftJisTextIntoTheListedFolder)
{
    // Needed before any Shift_JIS conversion, both the one behind Paste() and the one used for the
    // expected bytes.
    createTextCodecs();
    const QString sub = internal + "/sub";
    QDir().mkpath(sub);
    const QString text = u("あいう\n漢字とＡＢＣ");
    QGuiApplication::clipboard()->setText(text);
    showFolder(sub);
    bar->popupshow();
    EXPECT_TRUE(bar->pasteAction->isEnabled());
    bar->Paste();
    const QStringList made = namesIn(sub);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].endsWith(".txt"));
    // The converted text comes as a C buffer to be released with free(), hence the custom deleter.
    // The comparison takes it up to its terminating zero.
    const std::unique_ptr<char, decltype(&std::free)> sjis(stringToSjis(text), &std::free);
    EXPECT_EQ(readFile(sub + "/" + made[0]), QByteArray(sjis.get()));
    EXPECT_EQ(namesIn(internal), QStringList {});
    EXPECT_TRUE(host.pending.pendingPath.isEmpty());
    // The new file is selected after the paste, though its name was not known beforehand.
    EXPECT_EQ(list->selectedBookPath, sub + "/" + made[0]);

    // A write that cannot be completed leaves no file and says so.
    QFile::remove(sub + "/" + made[0]);
    showFolder(sub);
    frontEndFake.clear();
    {
        // The text takes 19 bytes in Shift_JIS: nine double-byte characters and a newline. A limit
        // of 4 therefore stops the write partway, and it ends with the scope so the checks are
        // unaffected.
        const testfiles::FileSizeLimit limit(4);
        bar->Paste();
    }
    EXPECT_TRUE(frontEndFake.sawWarning(u(kNoSpaceMessage)));
    EXPECT_EQ(namesIn(sub), QStringList {});
}

TEST_F(FileOps, MoveLaterThenPasteMovesTheBook)
{
    const Book book { bytesOf(2000, 9), "U", "C" };
    writeBook(internal, "a", book);
    // With no text on the clipboard, whatever Paste() does later can come only from the postponed
    // move.
    QGuiApplication::clipboard()->clear();
    showFolder(internal, internal + "/a.TXT");
    bar->MoveLater();
    // The pending name keeps its leading slash, so a folder path and this name join without
    // another separator.
    EXPECT_EQ(host.pending.pendingName, "/a.TXT");
    // In its own folder there is nothing to paste, and pasting does nothing.
    bar->popupshow();
    EXPECT_FALSE(bar->pasteAction->isEnabled());
    bar->Paste();
    EXPECT_TRUE(questions.empty());
    expectBook(internal, "a", book);

    showFolder(sdBooks);
    writeFile(sdBooks + "/0.TXT", "listed");
    // Listed again because 0.TXT was written after the first listing and would not be among the
    // rows.
    showFolder(sdBooks);
    bar->popupshow();
    EXPECT_TRUE(bar->pasteAction->isEnabled());
    frontEndFake.clear();
    bar->Paste();
    expectBook(sdBooks, "a", book);
    EXPECT_EQ(namesIn(internal), QStringList {});
    // The pending move is used up by a successful paste, so a second paste cannot try to move the
    // book again.
    EXPECT_TRUE(host.pending.pendingPath.isEmpty());
    // The pasted book is the current row, not the first one (0.TXT sorts before it).
    EXPECT_EQ(list->selectedBookPath, sdBooks + "/a.TXT");
    // Pasted, not moved from the list: the busy text says it is copying.
    EXPECT_EQ(frontEndFake.countCalls("status:移動しています..."), 0);
    EXPECT_GE(frontEndFake.countCalls("status:コピーしています..."), 1);
}

TEST_F(FileOps, TheHundredTwentyNinthHiddenTitleIsRefused)
{
    writeBook(internal, "a", { "x", "u", "c" });
    const QString book = internal + "/a.TXT";
    struct Case {
        int alreadyHidden;
        bool hidden;
    };
    // The two sides of the limit: with 127 hidden the book becomes number 128 and is accepted,
    // with 128 it is refused. The count therefore ends at 128 in both cases.
    for (const Case& c : { Case { 127, true }, Case { 128, false } }) {
        SCOPED_TRACE(c.alreadyHidden);
        host.lib.hiddenTitles.clear();
        for (int i = 0; i < c.alreadyHidden; ++i)
            host.lib.hiddenTitles.add(QByteArray("/elsewhere/") + QByteArray::number(i));
        showFolder(internal, book);
        bar->popupshow2();
        // The entry stays enabled even when the list is full; the refusal comes only when it is
        // chosen.
        ASSERT_TRUE(bar->hideTitleAction->isEnabled());
        bar->titleHidden();
        EXPECT_EQ(isHidden(book), c.hidden);
        EXPECT_EQ(host.lib.hiddenTitles.count(), 128);
    }
    // 選択タイトルを表示 takes it out again; 全非表示タイトルを表示 forgets them all.
    host.lib.hiddenTitles.clear();
    host.lib.hiddenTitles.add(book.toLocal8Bit());
    showFolder(internal, book);
    bar->Hiddenshow();
    EXPECT_FALSE(isHidden(book));
    host.lib.hiddenTitles.add(book.toLocal8Bit());
    bar->allshow();
    EXPECT_EQ(host.lib.hiddenTitles.count(), 0);
}

} // namespace
