// The book library on a temporary home: headers of plain-text books, listing limits and order,
// sorting by title, the folder rules and the fall-backs for missing folders and removed cards.
#include "reader/ui/library/BookLibrary.h"

#include "reader/engine/text/TextConversion.h"

#include "platform/Storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// The result ends at the first 0 byte, because QByteArray is built here from a bare pointer. Test
// data that needs a 0 byte must be built with an explicit length instead. MallocPtr releases the
// converted buffer on return, after QByteArray has taken its own copy.
QByteArray sjis(const char* utf8)
{
    MallocPtr<char> bytes(stringToSjis(QString::fromUtf8(utf8)));
    return QByteArray(bytes.get());
}

QString fromSjis(const QByteArray& bytes)
{
    return sjisToString(bytes.constData());
}

TEST(PlainBookHeader, TitleAndAuthorFromTheFirstLines)
{
    struct Case {
        const char* name;
        QByteArray head;
        const char* title;
        const char* author;
    };
    const Case cases[] = {
        { "CR LF", sjis("星空\r\n作者\r\n本文"), "星空", "作者" },
        { "bare LF", sjis("星空\n作者\n本文\n"), "星空", "作者" },
        { "CR only", sjis("星空\r作者\r"), "星空", "作者" },
        { "leading blanks and empty lines", sjis("\r\n　 　星空\r\n\r\n  作者\r\n"), "星空", "作者" },
        { "copyright line splits the title", sjis("題名　　著者名\r\n(C)2026\r\n"), "題名", "著者名" },
        { "contents line splits the title", sjis("題名　　　著者名\r\n目　次\r\n"), "題名", "著者名" },
        { "no second line", sjis("題名だけ"), "題名だけ", " " },
        { "nothing", QByteArray(), " ", " " },
    };
    for (const Case& c : cases) {
        const PlainBookHeader header = parsePlainBookHeader(c.head);
        // Both fields go back to Unicode before the comparison, so a failure prints readable text,
        // and the case name tells which row of the table failed.
        EXPECT_EQ(fromSjis(header.title), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(fromSjis(header.author), QString::fromUtf8(c.author)) << c.name;
    }
}

TEST(PlainBookHeader, LongFieldsEndOnACharacterBoundary)
{
    // 125 ASCII bytes then kanji: the field of 127 bytes would end inside the second kanji.
    const QByteArray asciiThenKanji = QByteArray(125, 'a') + sjis("星空星空");
    // The first 127 bytes hold 125 letters and one whole two-byte kanji, yet the letters alone are
    // expected. A field that fills all 127 bytes loses its last character, as the 127-letter case
    // below also shows.
    PlainBookHeader header = parsePlainBookHeader(asciiThenKanji + "\r\nx\r\n");
    EXPECT_EQ(header.title, QByteArray(125, 'a'));
    // 126 ASCII bytes then a kanji: cut to 127 leaves a lone lead byte, which goes too.
    header = parsePlainBookHeader(QByteArray(126, 'a') + sjis("星") + "\r\n");
    EXPECT_EQ(header.title, QByteArray(126, 'a'));
    // Exactly 127 ASCII bytes lose their last byte.
    header = parsePlainBookHeader(QByteArray(127, 'b') + "\r\n");
    EXPECT_EQ(header.title, QByteArray(126, 'b'));
    // A 0 byte ends the text.
    header = parsePlainBookHeader(QByteArray("ab\0cd\r\nef", 9));
    // The length 9 is passed because a plain literal would already stop at the 0 byte, and the
    // parser would never see the bytes after it.
    EXPECT_EQ(header.title, QByteArray("ab"));
}

// Gives each test its own temporary home, card paths and mount table, all passed through
// environment variables. These belong to the whole process, so every SetUp sets all four again
// rather than relying on what an earlier test left.
class LibraryTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The home, sd and cf paths are just names at this point. Tests that need a card create
        // its folders themselves, and a card counts as mounted once writeMounts has listed it.
        home = root.filePath("home");
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_SD_CARD", root.filePath("sd").toLocal8Bit());
        qputenv("PLATFORM_CF_CARD", root.filePath("cf").toLocal8Bit());
        mountTable = root.filePath("mounts");
        qputenv("PLATFORM_MOUNT_TABLE", mountTable.toLocal8Bit());
        // Needs mountTable to be set already. It starts each test with no card mounted.
        writeMounts({});
        QDir().mkpath(BookFolders::bookFiles());
    }

    // Replaces the whole table, so writeMounts({}) unmounts every card and leaves just the proc
    // line. Points are written without escaping, so they must not contain blanks, which separate
    // the fields. The ASSERT leaves this helper alone; the calling test runs on.
    void writeMounts(const QStringList& points)
    {
        QFile file(mountTable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("proc /proc proc rw 0 0\n");
        for (const QString& point : points)
            file.write("/dev/sdz1 " + point.toLocal8Bit() + " vfat rw 0 0\n");
    }

    // Writes the layout parsePlainBookHeader expects: title line, author line, then body text, in
    // Shift-JIS with CR LF. The folder is created when missing, and a book of the same name is
    // overwritten.
    void writeBook(const QString& folder, const QString& name, const char* title, const char* author)
    {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sjis(title) + "\r\n" + sjis(author) + "\r\n" + sjis("本文です。") + "\r\n");
    }

    // Reduces the rows to their names in display order, so that one comparison checks order, count
    // and left-out files together.
    QStringList names(const BookLibrary& library) const
    {
        QStringList out;
        for (const BookListEntry& e : library.entries())
            out << e.displayName;
        return out;
    }

    // Removes the whole tree when the fixture is destroyed, after each test.
    QTemporaryDir root;
    QString home;
    QString mountTable;
};

TEST_F(LibraryTree, FoldersFirstThenBooksByName)
{
    const QString books = BookFolders::bookFiles();
    // The books are created out of order, so the expected order can't simply be the order of
    // creation. The .doc file must not appear at all.
    writeBook(books, "b.TXT", "B", "x");
    writeBook(books, "A.TXT", "A", "x");
    writeBook(books, "c.tlk", "C", "x");
    writeBook(books, "skip.doc", "D", "x");
    QDir().mkpath(books + "/zeta");
    QDir().mkpath(books + "/Alpha");
    BookLibrary library;
    library.currentFolder = books;
    library.list(kSortByName);
    EXPECT_EQ(names(library), (QStringList { "..", "Alpha", "zeta", "A.TXT", "b.TXT", "c.tlk" }));
    // The parent row is recognised by its empty path. The other rows carry the full path of their
    // file or folder.
    const BookListEntry& parent = library.entries()[0];
    EXPECT_TRUE(parent.path.isEmpty());
    EXPECT_EQ(parent.title, QString("<..>"));
    EXPECT_EQ(parent.author, QString::fromUtf8("親フォルダ"));
    const BookListEntry& folder = library.entries()[1];
    EXPECT_EQ(folder.title, QString("<Alpha>"));
    EXPECT_EQ(folder.author, QString::fromUtf8("フォルダ"));
    EXPECT_EQ(folder.path, books + "/Alpha");
    const BookListEntry& book = library.entries()[3];
    EXPECT_FALSE(book.isFolder());
    EXPECT_TRUE(book.title.isEmpty()); // read when shown or sorted
    EXPECT_GT(book.sizeBytes, 0u);
    EXPECT_EQ(book.dateLabel.size(), 16);
}

TEST_F(LibraryTree, SortByTitleKeepsFoldersAndMovesNamesWithRows)
{
    const QString books = BookFolders::bookFiles();
    writeBook(books, "1.TXT", "ううう", "a");
    // By title the order is 2, 4, then 1 and 3 with the same title; by author it is 1, 2, 3, 4.
    // The two orders differ, so a sort on the wrong field shows up.
    writeBook(books, "2.TXT", "あああ", "b");
    writeBook(books, "3.TXT", "ううう", "c");
    writeBook(books, "4.TXT", "いいい", "d");
    QDir().mkpath(books + "/sub");
    BookLibrary library;
    library.currentFolder = books;
    library.list(kSortByTitle);
    // Equal titles keep their listing order (1 before 3), and every row keeps its own file name.
    EXPECT_EQ(names(library), (QStringList { "..", "sub", "2.TXT", "4.TXT", "1.TXT", "3.TXT" }));
    // Sorting must move whole rows. If names and paths were reordered separately, a row would show
    // one book and open another.
    for (const BookListEntry& e : library.entries()) {
        if (!e.isFolder()) {
            EXPECT_TRUE(e.path.endsWith("/" + e.displayName)) << e.path.toStdString();
        }
    }
    // Row 2 is the first book after the parent and the folder: 2.TXT, whose author was read from
    // its header for the sort.
    EXPECT_EQ(library.entries()[2].author, QString("b"));
    library.list(kSortByAuthor);
    EXPECT_EQ(names(library), (QStringList { "..", "sub", "1.TXT", "2.TXT", "3.TXT", "4.TXT" }));
}

TEST_F(LibraryTree, AtMost512RowsAndHiddenTitlesLeftOut)
{
    const QString books = BookFolders::bookFiles() + "/many";
    QDir().mkpath(books);
    // 600 empty files are more than the list can hold. The parent row takes one of the
    // kMaxListRows places, so one book fewer fits.
    for (int i = 0; i < 600; ++i) {
        QFile file(books + QString::asprintf("/B%03d.TXT", i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    BookLibrary library;
    library.currentFolder = books;
    library.list(kSortByName);
    EXPECT_EQ(library.rowCount(), kMaxListRows);
    EXPECT_EQ(library.entries()[0].displayName, QString(".."));

    // The hidden path is in lower case while the file is B000.TXT, so the row disappears only if
    // the lookup ignores case. B001.TXT then moves up to row 1.
    library.hiddenTitles.add((books + "/b000.txt").toLocal8Bit());
    library.list(kSortByName);
    EXPECT_EQ(library.entries()[1].displayName, QString("B001.TXT"));
    // Showing hidden titles brings the row back at the next list() without taking the title off
    // the hidden list.
    library.showHiddenTitles = true;
    library.list(kSortByName);
    EXPECT_EQ(library.entries()[1].displayName, QString("B000.TXT"));
}

TEST_F(LibraryTree, OverlongPathsAreNotListed)
{
    const QString books = BookFolders::bookFiles();
    // The limit is counted here without the slash between folder and name. With a limit of 200 and
    // a folder of 50 bytes, room is 150: a name of 146 letters plus .TXT is still listed, and one
    // letter more is not.
    const int room = kMaxListedPathBytes - static_cast<int>(books.toLocal8Bit().size());
    const QString fits = QString(room - 4, 'a') + ".TXT";
    const QString tooLong = QString(room - 3, 'b') + ".TXT";
    // Opening a temporary QFile for writing creates an empty file, which is closed again at the
    // end of the statement.
    QFile(books + "/" + fits).open(QIODevice::WriteOnly);
    QFile(books + "/" + tooLong).open(QIODevice::WriteOnly);
    BookLibrary library;
    library.currentFolder = books;
    library.list(kSortByName);
    EXPECT_EQ(names(library), (QStringList { "..", fits }));
}

TEST_F(LibraryTree, MissingFoldersAndRemovedCardsFallBack)
{
    BookLibrary library;
    library.currentFolder = BookFolders::bookFiles() + "/gone/deeper";
    library.prepareCurrentFolder();
    EXPECT_EQ(library.currentFolder, BookFolders::bookFiles());

    // An empty folder, as when nothing has been recorded yet, also leads to the home's book
    // folder.
    library.currentFolder.clear();
    library.prepareCurrentFolder();
    EXPECT_EQ(library.currentFolder, BookFolders::bookFiles());

    const QString sd = root.filePath("sd");
    // Only Documents exists on the card, so prepareCurrentFolder has to create Book_Files itself.
    QDir().mkpath(sd + "/Documents");
    writeMounts({ sd });
    library.currentFolder = sd + "/Documents/Book_Files";
    library.prepareCurrentFolder();
    // A usable card gets its Book_Files folder, and stays listed.
    EXPECT_TRUE(QFileInfo(sd + "/Documents/Book_Files").isDir());
    EXPECT_EQ(library.currentFolder, sd + "/Documents/Book_Files");

    // The card is still in the mount table and its folder still exists. The marker file at its
    // root is enough to make it unusable.
    QFile(sd + "/NotAvailable").open(QIODevice::WriteOnly);
    library.prepareCurrentFolder();
    EXPECT_EQ(library.currentFolder, BookFolders::bookFiles());

    QFile::remove(sd + "/NotAvailable");
    // The previous call changed currentFolder, so it is set again. With the marker gone and the
    // folder still on disk, the missing mount entry is the one reason left to fall back.
    library.currentFolder = sd + "/Documents/Book_Files";
    writeMounts({});
    library.prepareCurrentFolder();
    EXPECT_EQ(library.currentFolder, BookFolders::bookFiles());
}

TEST_F(LibraryTree, FolderRules)
{
    const QString sd = root.filePath("sd");
    QDir().mkpath(sd + "/Documents/Book_Files");
    BookLibrary library;
    struct Case {
        QString folder;
        bool canGoUp;
    };
    // Going up stops at the home's Documents folder and at a card's root, whether that is the
    // configured path or the device path such as /mnt/cf. One level below, it is allowed:
    // Book_Files may go up to Documents.
    const Case cases[] = {
        { "/", false },
        { BookFolders::documents(), false },
        { BookFolders::bookFiles(), true },
        { sd, false },
        { sd + "/Documents", true },
        { "/mnt/cf", false },
        { "/mnt/card/Documents", true },
        { "/home", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.canGoUp(c.folder), c.canGoUp) << c.folder.toStdString();

    // The root is its own parent, so repeated calls end at "/" and never at an empty string. The
    // /mnt/cf path need not exist for this.
    EXPECT_EQ(BookLibrary::folderUp("/"), QString("/"));
    EXPECT_EQ(BookLibrary::folderUp("/mnt"), QString("/"));
    EXPECT_EQ(BookLibrary::folderUp("/mnt/cf/Documents/Book_Files"), QString("/mnt/cf/Documents"));

    // On a card it is the Documents folder that counts, not the card's top folder, and an empty
    // path is never one.
    EXPECT_TRUE(BookLibrary::isStorageRoot(BookFolders::bookFiles()));
    EXPECT_TRUE(BookLibrary::isStorageRoot(sd + "/Documents"));
    EXPECT_FALSE(BookLibrary::isStorageRoot(sd));
    EXPECT_FALSE(BookLibrary::isStorageRoot(QString()));
}

TEST_F(LibraryTree, RowToSelect)
{
    const QString books = BookFolders::bookFiles();
    writeBook(books, "A.TXT", "A", "x");
    writeBook(books, "B.TXT", "B", "x");
    QDir().mkpath(books + "/sub");
    BookLibrary library;
    library.currentFolder = books;
    library.list(kSortByName); // .., sub, A.TXT, B.TXT
    // The row number counts the parent and the folder too: .. is 0, sub is 1, A.TXT is 2 and B.TXT
    // is 3.
    EXPECT_EQ(library.rowToSelect(books + "/B.TXT", QByteArray(), false), 3);
    // The recorded folder "…/sub/" selects the row of "…/sub".
    EXPECT_EQ(library.rowToSelect(QString(), (books + "/sub/").toLocal8Bit(), false), 1);
    // Nothing recorded: first row, without touching anything before the path.
    EXPECT_EQ(library.rowToSelect(QString(), QByteArray(), false), 0);
    // With the last argument true the first row wins, although the given book is listed at row 3.
    EXPECT_EQ(library.rowToSelect(books + "/B.TXT", QByteArray(), true), 0);
}

TEST(DevicePaths, MountPathsMapToTheConfiguredCards)
{
    qputenv("PLATFORM_SD_CARD", "/media/u/SDCARD");
    // The library tests set this variable too, so it is cleared here to get the unconfigured case
    // whatever ran before.
    qunsetenv("PLATFORM_CF_CARD");
    EXPECT_EQ(platform::mapDevicePath("/usr/mnt.rom/card/Documents/a.TXT"),
        QString("/media/u/SDCARD/Documents/a.TXT"));
    EXPECT_EQ(platform::mapDevicePath("/mnt/card"), QString("/media/u/SDCARD"));
    // The prefix must match a whole path component: /mnt/cardx merely begins with the letters of
    // /mnt/card and stays as it is.
    EXPECT_EQ(platform::mapDevicePath("/mnt/cardx/a.TXT"), QString("/mnt/cardx/a.TXT"));
    // Without a configured CF card the long device path is still shortened to /mnt/cf.
    EXPECT_EQ(platform::mapDevicePath("/usr/mnt.rom/cf/a.TXT"), QString("/mnt/cf/a.TXT"));
    EXPECT_EQ(platform::mapDevicePath("/home/u/a.TXT"), QString("/home/u/a.TXT"));
    qunsetenv("PLATFORM_SD_CARD");
}

TEST(DevicePaths, MountTableFields)
{
    // The mount table writes a blank inside a path as the octal escape \040, which must be decoded
    // to find the folder. The empty line and the line with a single field have no mount point and
    // are skipped.
    const QByteArray table = "sysfs /sys sysfs rw 0 0\n"
                             "/dev/sdb1 /media/u/MY\\040CARD vfat rw 0 0\n"
                             "\n"
                             "broken\n"
                             "/dev/sdc1 /mnt/usb ext4 rw 0 0\n";
    EXPECT_EQ(platform::parseMountPoints(table), (QStringList { "/sys", "/media/u/MY CARD", "/mnt/usb" }));
    const QList<platform::MediaMount> media = platform::otherMedia(platform::parseMountPoints(table));
    // Of the three mount points /sys is not media. The size is asserted because the next lines
    // index the list.
    ASSERT_EQ(media.size(), 2);
    EXPECT_EQ(media[0].name, QString("MY CARD"));
    EXPECT_EQ(media[1].root, QString("/mnt/usb"));
}

} // namespace
