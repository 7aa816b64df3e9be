// The media list offscreen: column texts and sort keys of every kind of row, the fills by list
// mode and library view, the library limit, parking and restoring, header clicks and keys.
#include "MediaListFixture.h"

#include "player/core/KeyTable.h"
#include "player/core/SystemHelpers.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Checks rows and MediaListView directly, with no browser around them. Column texts are read from
// single items made by hand; the other tests mostly fill a list from paths or library entries and
// read its cells, selection and colours back. A list takes its mode, library view, column layout,
// sort order and limit from the shared GlobalObj, so those fields must be set before fill() or the
// sort is applied. Cells are addressed by position in the layout, whereas columnText() takes a
// column id and needs no layout.
class MediaListTest : public MediaListFixture {
protected:
    QStringList rowTexts(const MediaListView& list, int column = 0) const
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << list.topLevelItem(row)->data(column, Qt::DisplayRole).toString();
        return texts;
    }
    // Makes a row that belongs to no list. owned_ frees it when the test ends, so the returned
    // pointer is good until then. Only the path and the folder flag are set; play time, track and
    // storage are left to the caller.
    MediaListItem* itemFor(const QString& path, bool isFolder = false)
    {
        auto* item = new MediaListItem(&global_);
        item->info.fileInfo.setFile(path);
        item->info.isFolder = isFolder;
        owned_.emplace_back(item);
        return item;
    }
    // Declared in the derived class, so the items are freed before the fixture's global_, which
    // they were made with.
    std::vector<std::unique_ptr<MediaListItem>> owned_;
};

TEST_F(MediaListTest, ColumnTextsOfEveryKindOfRow)
{
    // The two sizes lie on either side of a step: 1023 / 1024 is cut to 0 KB, 1024 / 1024 is 1 KB.
    const QString small = putFile(QStringLiteral("Documents/Music_Files/small.mp3"), 1023);
    const QString kilo = putFile(QStringLiteral("Documents/Music_Files/kilo.mp3"), 1024);
    const QString folder = putFolder(QStringLiteral("Documents/Music_Files/sub"));
    const QString inLibrary = putFile(QStringLiteral("Documents/Music_Files/lib.mp3"));
    const QString played = putFile(QStringLiteral("Documents/Music_Files/played.mp3"));
    // Three states are compared: lib.mp3 has a library entry but no record, played.mp3 has both,
    // and small.mp3 has neither. The first shows "0" for count and rating, the last shows nothing.
    addLibraryTune(inLibrary, entry(QStringLiteral("L"), QStringLiteral("A")));
    addLibraryTune(played, entry(QStringLiteral("P"), QStringLiteral("A")));
    MusicInfo record;
    record.playCount = 7;
    record.rate = 4;
    record.comment = QStringLiteral("良い");
    global_.attrStore().set(played, record);

    MediaListItem* smallItem = itemFor(small);
    // -1 means that the play time is not known and gives a blank, while 0 is a known time and
    // gives "00:00".
    smallItem->info.playTime = -1;
    smallItem->info.track = 3;
    MediaListItem* kiloItem = itemFor(kilo);
    // 3725 = 62 * 60 + 5, so the text is "62:05": minutes run on past 59 and no hours are split
    // off.
    kiloItem->info.playTime = 3725;
    MediaListItem* zeroItem = itemFor(kilo);
    zeroItem->info.playTime = 0;
    MediaListItem* folderItem = itemFor(folder, true);
    MediaListItem* root = itemFor(home_.path(), true);
    // The storage id turns the folder row into a storage root: Name then shows the row's own
    // displayName, Title the general name of that storage, and Path and Date hold nothing to read.
    root->storageId = StorageInternal;
    root->displayName = QStringLiteral("Internal");

    struct Case {
        const char* name;
        MediaListItem* item;
        int id;
        QString text;
    };
    // An id is passed straight to columnText(), so columns that the fixture's layout does not show
    // can be checked too. ColumnNone gives the full path.
    const Case cases[] = {
        { "1023 bytes", smallItem, ColumnSize, QStringLiteral("0 KB ") },
        { "1024 bytes", kiloItem, ColumnSize, QStringLiteral("1 KB ") },
        { "folder size", folderItem, ColumnSize, QStringLiteral(" ") },
        { "unknown play time", smallItem, ColumnPlayTime, QStringLiteral(" ") },
        { "zero play time", zeroItem, ColumnPlayTime, QStringLiteral("00:00") },
        { "long play time", kiloItem, ColumnPlayTime, QStringLiteral("62:05") },
        { "track", smallItem, ColumnTrack, QStringLiteral("03 ") },
        { "no track", kiloItem, ColumnTrack, QStringLiteral(" ") },
        { "library, no record: count", itemFor(inLibrary), ColumnPlayCount, QStringLiteral("0") },
        { "library, no record: rate", itemFor(inLibrary), ColumnUserRating, QStringLiteral("0") },
        { "library, no record: date", itemFor(inLibrary), ColumnLastPlayDate, QString() },
        { "library, no record: comment", itemFor(inLibrary), ColumnComment, QString() },
        { "outside: count", smallItem, ColumnPlayCount, QString() },
        { "outside: rate", smallItem, ColumnUserRating, QString() },
        { "record: count", itemFor(played), ColumnPlayCount, QStringLiteral("7") },
        { "record: rate", itemFor(played), ColumnUserRating, QStringLiteral("4") },
        { "record: comment", itemFor(played), ColumnComment, QStringLiteral("良い") },
        { "root: path", root, ColumnPath, QString() },
        { "root: name", root, ColumnName, QStringLiteral("Internal") },
        { "root: date", root, ColumnDate, QStringLiteral(" ") },
        { "root: title", root, ColumnTitle, storageDisplayName(StorageInternal) },
        { "unused position", smallItem, ColumnNone, small },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item->columnText(c.id), c.text) << c.name;

    EXPECT_TRUE(root->pixmap(0).isNull()) << "no list made: no pictures";
}

TEST_F(MediaListTest, PathColumnReplacesTheRootLiterally)
{
    // A documents folder whose path holds regular-expression characters.
    const QString odd = home_.path() + QStringLiteral("/home (old).x");
    QDir().mkpath(odd + QStringLiteral("/Documents/a"));
    const QByteArray oldHome = qgetenv("HOME");
    // The storage root is found through HOME. Read as a pattern, "(old)" would be a group and
    // would not match the brackets in the path, so the root would stay in the text.
    qputenv("HOME", odd.toUtf8());
    MediaListItem* item = itemFor(odd + QStringLiteral("/Documents/a/t.mp3"));
    const QString expected = storageDisplayName(StorageInternal) + QStringLiteral("/a/t.mp3");
    // The text is taken while HOME still names the odd folder, and HOME is put back before the
    // check so that later tests find the usual one.
    const QString text = item->columnText(ColumnPath);
    qputenv("HOME", oldHome);
    EXPECT_EQ(text, expected);
}

TEST_F(MediaListTest, SortsByNameDateAndSize)
{
    // Ascending by name gives B2 before b10: case is ignored and the digits count as numbers, 2
    // before 10. Character by character, '1' would put b10 first.
    const QString b = putFile(QStringLiteral("Documents/Music_Files/b10.mp3"), 5);
    // 3 * 2^30 is 3,221,225,472 bytes, more than a signed 32-bit number holds, so both the literal
    // and the sort key need 64 bits.
    const QString a = putFile(QStringLiteral("Documents/Music_Files/B2.mp3"), 3LL << 30); // sparse, 3 GiB
    const QString sub = putFolder(QStringLiteral("Documents/Music_Files/zsub"));
    const QString old = putFile(QStringLiteral("Documents/Music_Files/old.mp3"), 1);
    auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // 1965 lies before 1970, where Unix time is negative, and 2040 lies past the end of signed
    // 32-bit seconds in 2038. A sort key that cut or wrapped either would put it in the wrong
    // place.
    setTime(old, QDateTime(QDate(1965, 5, 1), QTime(12, 0)));
    setTime(b, QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    setTime(a, QDateTime(QDate(2040, 1, 1), QTime(12, 0)));
    setLayout({ ColumnName, ColumnDate, ColumnSize });
    global_.listMode = ListModeFile;

    MediaListView list(&global_);
    list.fill({ b, a, sub, old }, QString(), false, nullptr);
    ASSERT_EQ(list.topLevelItemCount(), 4);

    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    // By name the folder leads although "zsub" starts with z, and descending turns the whole order
    // round, so it ends up last. By date and size the folder is not set apart: it falls between
    // b10.mp3 and B2.mp3.
    const Case cases[] = {
        { 0, Qt::AscendingOrder, { "zsub", "B2.mp3", "b10.mp3", "old.mp3" } },
        { 0, Qt::DescendingOrder, { "old.mp3", "b10.mp3", "B2.mp3", "zsub" } },
        { 1, Qt::AscendingOrder, { "old.mp3", "b10.mp3", "zsub", "B2.mp3" } }, // the folder is new
        { 2, Qt::AscendingOrder, { "old.mp3", "b10.mp3", "zsub", "B2.mp3" } },
    };
    for (const Case& c : cases) {
        global_.sortColumn = c.column;
        global_.ascending = c.order == Qt::AscendingOrder;
        // The column and direction are read from GlobalObj here, so both are set before the call
        // that sorts the rows.
        list.setSortIndicator(true);
        EXPECT_EQ(rowTexts(list), c.names) << "column " << c.column;
    }
    // old.mp3 has 1 byte and b10.mp3 has 5, and both read "0 KB ", so the shown text alone could
    // not order them.
    EXPECT_EQ(list.topLevelItem(0)->data(2, Qt::DisplayRole).toString(), QStringLiteral("0 KB "));
}

TEST_F(MediaListTest, ArtistViewListsEachValueOnceAndHonoursTheLimit)
{
    const QString base = musicRoot() + QLatin1Char('/');
    const struct {
        const char* name;
        const char* artist;
    } tunes[] = { { "a1", "A" }, { "b1", "B" }, { "a2", "A" }, { "n", "" }, { "b2", "B" }, { "a3", "A" } };
    // The artists come mixed as A, B, A, none, B, A, so equal values are not neighbours and the
    // list has to remember each one it has shown. The tune without an artist falls under
    // unknownText, here "Unknown".
    for (const auto& tune : tunes)
        addLibraryTune(base + tune.name + ".mp3",
            entry(QString::fromLatin1(tune.name), QString::fromLatin1(tune.artist)));
    global_.listMode = ListModeLibrary;
    global_.libraryMode = LibraryViewArtist;
    setLayout({ ColumnTitle, ColumnArtist });

    MediaListView list(&global_);
    // No row matches the focus "nothing", which makes the list fall back to its first row.
    list.fill(global_.libraryKeys, QStringLiteral("nothing"), false, &global_.libraryEntries);
    EXPECT_EQ(rowTexts(list), (QStringList { "A", "B", "Unknown" }));
    EXPECT_EQ(rowTexts(list, 1), (QStringList { "", "", "" })) << "no artist shown while none is open";
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0)) << "unknown focus: the first row";
    EXPECT_TRUE(list.currentItem()->isSelected());

    // Only b2 passes: B keeps one row, A and Unknown go.
    global_.libraryLimit.setEnabled(true);
    global_.libraryLimit.setCondition(0, LimitItemTitle, QStringLiteral("b2"), LimitMatchEqual);
    list.fill(global_.libraryKeys, QString(), false, &global_.libraryEntries);
    EXPECT_EQ(rowTexts(list), QStringList { "B" });

    QStringList tunesOfB;
    // The limit counts here as well: b1 is also by B, but only b2 passes the title condition.
    list.collectCategoryTunes(QStringLiteral("B"), tunesOfB);
    EXPECT_EQ(tunesOfB, QStringList { base + "b2.mp3" });

    // An open value lists its tunes (with the limit off).
    global_.libraryLimit.setEnabled(false);
    // With a value open in currentLibrary, the same fill lists tunes instead of artists, the
    // Artist column is filled, and the focus is a tune's path.
    global_.currentLibrary = QStringLiteral("A");
    list.fill(global_.libraryKeys, base + "a2.mp3", false, &global_.libraryEntries);
    EXPECT_EQ(rowTexts(list), (QStringList { "a1", "a2", "a3" }));
    EXPECT_EQ(rowTexts(list, 1), (QStringList { "A", "A", "A" }));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    QStringList unknownTunes;
    // The shown word "Unknown" is matched back to the tune whose artist is empty, and this works
    // while A is the open value.
    list.collectCategoryTunes(QStringLiteral("Unknown"), unknownTunes);
    EXPECT_EQ(unknownTunes, QStringList { base + "n.mp3" });
}

TEST_F(MediaListTest, FileFillSkipsDotEntriesAndEmptyListSelectsNothing)
{
    const QString tune = putFile(QStringLiteral("Documents/Music_Files/x.mp3"));
    const QString sub = putFolder(QStringLiteral("Documents/Music_Files/sub"));
    global_.listMode = ListModeFile;
    MediaListView list(&global_);
    // The dot entries are dropped before rows are counted, so the focused tune is row 1 and not
    // row 4.
    list.fill(
        { musicRoot() + "/.", musicRoot() + "/..", QStringLiteral("."), sub, tune }, tune, false, nullptr);
    EXPECT_EQ(rowTexts(list), (QStringList { "sub", "x.mp3" }));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));

    // A file that is not there is drawn red.
    const QString gone = musicRoot() + QStringLiteral("/gone.mp3");
    list.fill({ gone }, QString(), false, nullptr);
    EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    // A focus path is given all the same; with no rows there is nothing to fall back to, and the
    // current item is null.
    list.fill({}, tune, false, nullptr);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(list.currentItem(), nullptr);
}

TEST_F(MediaListTest, ParkedItemsComeBackInOrderWithTheirCurrentItem)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << putFile(QStringLiteral("Documents/Music_Files/t%1.mp3").arg(i));
    global_.listMode = ListModeFile;
    MediaListView list(&global_);
    list.fill(paths, paths.at(3), false, nullptr);
    const QStringList shown = rowTexts(list);

    ListItemCache cache;
    // The rows move into the cache, which owns them from here on, and the list is left empty.
    list.takeAllItems(cache);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(cache.items.size(), 5u);
    // A different row is shown in between. Restoring has to replace it: the check below expects
    // the five old rows and not six.
    list.fill({ paths.at(0) }, QString(), false, nullptr);
    list.restoreItems(cache);
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(rowTexts(list), shown);
    // The fill in between had its own current row, so row 3 must have been kept in the cache with
    // the items.
    EXPECT_EQ(list.currentItem(), list.topLevelItem(3));

    // A cache dropped while it holds items frees them.
    list.takeAllItems(cache);
    cache.clear();
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST_F(MediaListTest, HeaderClicksRecordTheSortColumnOnlyWhileTheIndicatorShows)
{
    MediaListView list(&global_);
    global_.sortColumn = 0;
    global_.ascending = 1;
    list.setSortIndicator(true);
    // The header's signal is sent directly, without a mouse. A click on the column already sorted
    // turns the direction round, here from 1 to 0.
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(global_.ascending, 0);
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(global_.ascending, 1);
    // This third click leaves the direction at 0, so the 1 found after the click on column 2 shows
    // that a new column starts ascending and does not take over the old direction.
    emit list.header()->sectionClicked(0);
    emit list.header()->sectionClicked(2);
    EXPECT_EQ(global_.sortColumn, 2);
    EXPECT_EQ(global_.ascending, 1);

    list.setSortIndicator(false);
    // With the indicator off, the click on column 1 changes nothing and the sort column stays 2.
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(global_.sortColumn, 2);
}

// Stands in for the browser: records the keys the list leaves to it.
class KeyRecorder : public QWidget {
public:
    // Qt passes a key event that a widget ignores on to its parent, so these lists fill only with
    // keys that the list view did not use itself.
    QList<int> pressed;
    QList<int> released;

protected:
    // Every key, Tab included, as the browser's own key handling sees it.
    bool event(QEvent* event) override
    {
        // Keys are caught here and not in keyPressEvent(), because QWidget::event() uses Tab to
        // move the focus before that handler is called.
        if (event->type() == QEvent::KeyPress)
            pressed << static_cast<QKeyEvent*>(event)->key();
        else if (event->type() == QEvent::KeyRelease)
            released << static_cast<QKeyEvent*>(event)->key();
        else
            return QWidget::event(event);
        // Returning true marks the key as handled, so it goes no further up.
        return true;
    }
};

TEST_F(MediaListTest, BrowserKeysPassThroughAndMappedArrowsToo)
{
    // The key table is global, so the test begins from its reset state and does not depend on what
    // ran before.
    resetKeyTable();
    setKeyDevice(0);
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << putFile(QStringLiteral("Documents/Music_Files/k%1.mp3").arg(i));
    KeyRecorder browser;
    // The list is a child of the recorder, which both brings it the unused keys and deletes it at
    // the end.
    auto* list = new MediaListView(&global_, &browser);
    list->fill(paths, paths.at(1), false, nullptr);

    struct Case {
        int qtKey;
        bool reachesBrowser;
        int rowAfter;
    };
    // The cases share one list and build on each other: the current row starts at 1, Down takes it
    // to 2 and Up back to 1. Changing their order changes the expected rows.
    const Case cases[] = {
        { Qt::Key_Return, true, 1 },
        { Qt::Key_Escape, true, 1 },
        { Qt::Key_Space, true, 1 },
        { Qt::Key_Left, true, 1 },
        { Qt::Key_Right, true, 1 },
        { Qt::Key_Backspace, true, 1 },
        { Qt::Key_Delete, true, 1 },
        { Qt::Key_Tab, true, 1 },
        { Qt::Key_Down, false, 2 }, // the list view moves with the arrows itself
        { Qt::Key_Up, false, 1 },
    };
    for (const Case& c : cases) {
        browser.pressed.clear();
        browser.released.clear();
        QKeyEvent press(QEvent::KeyPress, c.qtKey, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, c.qtKey, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QApplication::sendEvent(list, &release);
        EXPECT_EQ(browser.pressed == QList<int> { c.qtKey }, c.reachesBrowser) << std::hex << c.qtKey;
        // Only keys meant for the browser have their release checked; for the arrows the press and
        // the row are what count.
        if (c.reachesBrowser) {
            EXPECT_EQ(browser.released, QList<int> { c.qtKey }) << std::hex << c.qtKey;
        }
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), c.rowAfter) << std::hex << c.qtKey;
    }

    // An arrow that the table gives an action in the list view goes to the browser.
    for (int row = 0; row < keyTableRowCount; ++row) {
        if (keyTable[row].key == KeyDown)
            keyTable[row].action[ViewList] = ActionNext;
    }
    browser.pressed.clear();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &down);
    // The table is put back before the checks, so the changed action does not reach later tests.
    resetKeyTable();
    EXPECT_EQ(browser.pressed, QList<int> { Qt::Key_Down });
    // The row is still the 1 that Up left behind: a key passed on to the browser does not also
    // move the list.
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
}

TEST_F(MediaListTest, PicturesAreSharedWhileAnyListLives)
{
    {
        // The braces set the lifetimes: second goes at the inner one, first at the outer one. The
        // pictures must outlast the first loss, 2 lists to 1, and be dropped at the next, 1 to 0.
        MediaListView first(&global_);
        EXPECT_TRUE(areListPixmapsLoaded());
        {
            MediaListView second(&global_);
        }
        EXPECT_TRUE(areListPixmapsLoaded()) << "the first list still draws with them";
        EXPECT_FALSE(listPixmap(PixmapTune).isNull());
    }
    EXPECT_FALSE(areListPixmapsLoaded());
}

} // namespace
