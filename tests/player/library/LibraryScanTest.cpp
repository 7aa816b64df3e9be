// The library scan over a tree of real MP3 tunes made here (sox and lame, then ID3 tags written
// in front and behind), read by the build's MP3 decoder plug-in: the library file it writes, what
// a rescan reads again, and what it drops when a source is switched off or a card is out.
#include "ScanFixture.h"

#include "player/core/DlgError.h"
#include "platform/LocalFiles.h"
#include "player/library/LibrarySources.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/files/FileSizeLimit.h"
#include "tests/support/tunes/TaggedTunes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>

namespace {

class LibraryScanTest : public TuneScanFixture {
protected:
    QString put(const QString& path, const tunes::TuneTags& tags) const
    {
        EXPECT_TRUE(tunes::writeTaggedTune(path, audio_, tags)) << path.toStdString();
        return path;
    }

    // The tree of the scan: tags in UTF-16 and in Shift_JIS bytes (ID3v2 and ID3v1), a tune
    // without tags, nested folders, hidden names, a folder link back up, names no line can hold,
    // a file that is no tune, and one tune on the SD card.
    void makeTree()
    {
        const QString in = internalRoot();
        const tunes::TuneTags utf16 = tunes::tuneTags(QStringLiteral("春の歌"), QStringLiteral("歌手"),
            QStringLiteral("四季"), QStringLiteral("Pop"), 3);
        first_ = put(in + QStringLiteral("/01 haru.mp3"), utf16);
        const tunes::TuneTags sjis = tunes::tuneTags(QStringLiteral("夏の海"), QStringLiteral("浜辺"),
            QString(), QString(), 0, tunes::TagText::ShiftJis);
        deep_ = put(in + QStringLiteral("/sub/deeper/natsu.mp3"), sjis);
        tunes::TuneTags v1;
        v1.hasId3v2 = false;
        v1.hasId3v1 = true;
        v1.v1Title = tunes::shiftJis(QStringLiteral("秋の月"));
        v1.v1Artist = tunes::shiftJis(QStringLiteral("月見"));
        v1.v1Album = "Aki";
        v1Only_ = put(in + QStringLiteral("/sub/aki.mp3"), v1);
        tunes::TuneTags none;
        none.hasId3v2 = false;
        untagged_ = put(in + QStringLiteral("/Untagged.MP3"), none);
        put(in + QStringLiteral("/.hidden.mp3"), utf16);
        put(in + QStringLiteral("/.hiddenfolder/inside.mp3"), utf16);
        put(in + QStringLiteral("/tab\tname.mp3"), utf16);
        put(in + QStringLiteral("/line\nname.mp3"), utf16);
        put(in + QStringLiteral("/notes.txt"), utf16);
        ASSERT_TRUE(QFile::link(QStringLiteral(".."), in + QStringLiteral("/sub/up")));
        ASSERT_TRUE(QFile::link(in + QStringLiteral("/sub"), in + QStringLiteral("/sub/deeper/back")));
        const tunes::TuneTags card
            = tunes::tuneTags(QStringLiteral("カード"), QString(), QString(), QString(), 12);
        card_ = put(sdRoot() + QStringLiteral("/Music/card.mp3"), card);
    }

    static QByteArray line(const QString& path, const QString& fields)
    {
        return (path + QLatin1Char('\t') + fields + QLatin1Char('\t')
                   + stampText(QFileInfo(path).lastModified()) + QLatin1Char('\t'))
                   .toUtf8()
            + '\n';
    }

    // A tune at the given bytes below the internal source (Shift_JIS names, as a card written on
    // the handheld holds; its folder there already): written under a plain name, then renamed by
    // bytes. Its path in platform::decodeFileName's form.
    QString putNamed(const QByteArray& relative, const tunes::TuneTags& tags) const
    {
        const QString plain = put(internalRoot() + QStringLiteral("/plain-name.mp3"), tags);
        const QByteArray bytes = platform::encodeFileName(internalRoot()) + '/' + relative;
        EXPECT_EQ(std::rename(QFile::encodeName(plain).constData(), bytes.constData()), 0);
        return platform::decodeFileName(bytes);
    }

    static void setModified(const QString& path, const QDateTime& when)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    QString first_, deep_, v1Only_, untagged_, card_;
};

TEST_F(LibraryScanTest, ScanOfAGeneratedTreeWritesTheExpectedLibraryFile)
{
    makeTree();
    const LibraryScanReport report = rescan();

    const QByteArray expected = line(first_, QStringLiteral("春の歌\t歌手\t四季\tPop\t1\t3"))
        + line(v1Only_, QStringLiteral("秋の月\t月見\tAki\t\t1\t-1"))
        + line(deep_, QStringLiteral("夏の海\t浜辺\t\t\t1\t-1"))
        + line(untagged_, QStringLiteral("Untagged.MP3\t\t\t\t1\t-1"))
        + line(card_, QStringLiteral("カード\t\t\t\t1\t12"));
    EXPECT_EQ(QString::fromUtf8(libraryBytes()).toStdString(), QString::fromUtf8(expected).toStdString());
    EXPECT_EQ(report.tagsRead, QStringList({ first_, v1Only_, deep_, untagged_, card_ }));
    EXPECT_TRUE(report.isSaved);
    EXPECT_EQ(global_.libraryKeys, report.tagsRead);
}

TEST_F(LibraryScanTest, RescanReadsOnlyTunesWhoseModificationStampChanged)
{
    makeTree();
    rescan();
    const QByteArray before = libraryBytes();

    // New tags under the old modification time: an unchanged stamp means the decoder is not
    // asked, so the old entry stays.
    const QDateTime modified = QFileInfo(first_).lastModified();
    const tunes::TuneTags retagged = tunes::tuneTags(QStringLiteral("新しい題"));
    put(first_, retagged);
    setModified(first_, modified);
    LibraryScanReport report = rescan();
    EXPECT_TRUE(report.tagsRead.isEmpty()) << report.tagsRead.join(' ').toStdString();
    EXPECT_EQ(libraryBytes(), before);

    setModified(first_, modified.addSecs(60));
    report = rescan();
    EXPECT_EQ(report.tagsRead, QStringList({ first_ }));
    MediaInfo info;
    parseLibraryEntry(global_.libraryEntries.value(first_), info);
    EXPECT_EQ(info.title, QStringLiteral("新しい題"));
    EXPECT_EQ(global_.libraryKeys.first(), first_); // keeps its place
}

TEST_F(LibraryScanTest, SwitchedOffSourceDropsItsEntriesAndTheirAttributes)
{
    makeTree();
    rescan();
    MusicInfo played;
    played.playCount = 7;
    global_.attrStore().set(card_, played);
    global_.attrStore().set(first_, played);

    global_.useSD = false;
    const LibraryScanReport report = rescan();
    EXPECT_FALSE(global_.libraryEntries.contains(card_));
    EXPECT_FALSE(global_.libraryKeys.contains(card_));
    EXPECT_EQ(report.dropped, QStringList({ card_ }));
    EXPECT_EQ(global_.attrStore().get(card_), nullptr);
    ASSERT_NE(global_.attrStore().get(first_), nullptr);
    EXPECT_FALSE(libraryBytes().contains("card.mp3"));
}

TEST_F(LibraryScanTest, AbsentCardDropsItsEntriesButKeepsTheirAttributes)
{
    makeTree();
    rescan();
    MusicInfo rated;
    rated.playCount = 4;
    rated.rate = 5;
    rated.comment = QStringLiteral("好き");
    global_.attrStore().set(card_, rated);

    // The card is out: its folder stays (an empty mount point, here still holding the file).
    setCardsMounted(false, true);
    LibraryScanReport report = rescan();
    EXPECT_EQ(report.dropped, QStringList({ card_ }));
    EXPECT_TRUE(report.attributesRemoved.isEmpty());
    EXPECT_FALSE(global_.libraryEntries.contains(card_));
    EXPECT_FALSE(report.tagsRead.contains(card_));
    ASSERT_NE(global_.attrStore().get(card_), nullptr);

    // Back in: the tune returns at the end, its attributes as they were.
    setCardsMounted(true, true);
    EXPECT_TRUE(isLibraryOutdated(global_, global_.attrStore()));
    report = rescan();
    EXPECT_EQ(global_.libraryKeys.last(), card_);
    const MusicInfo* kept = global_.attrStore().get(card_);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->playCount, 4);
    EXPECT_EQ(kept->comment, QStringLiteral("好き"));
}

TEST_F(LibraryScanTest, TuneDeletedFromAPresentStorageLosesItsAttributes)
{
    makeTree();
    rescan();
    MusicInfo played;
    played.playCount = 2;
    global_.attrStore().set(deep_, played);
    ASSERT_TRUE(QFile::remove(deep_));
    const LibraryScanReport report = rescan();
    EXPECT_EQ(report.attributesRemoved, QStringList({ deep_ }));
    EXPECT_EQ(global_.attrStore().get(deep_), nullptr);
}

// A card written on the handheld names its tunes in Shift_JIS: such a tune, and one in a folder
// so named, is scanned, titled by its decoded name when it has no title tag, saved under its own
// bytes, found again by the next rescan (no tag read, nothing dropped), and counted among the
// source's entries, by which a new one is noticed.
TEST_F(LibraryScanTest, TunesNamedInShiftJisAreScannedSavedAndFoundAgain)
{
    const QByteArray test("\x83\x65\x83\x58\x83\x67"); // テスト
    const QByteArray song("\x89\xcc"); // 歌
    tunes::TuneTags untitled;
    untitled.hasId3v2 = false;
    const QString named = putNamed(test + ".mp3", untitled);
    ASSERT_EQ(::mkdir((platform::encodeFileName(internalRoot()) + '/' + song).constData(), 0777), 0);
    const QString inFolder = putNamed(song + "/a.mp3", tunes::tuneTags(QStringLiteral("春")));

    LibraryScanReport report = rescan();
    EXPECT_EQ(global_.libraryKeys, QStringList({ named, inFolder }));
    MediaInfo info;
    parseLibraryEntry(global_.libraryEntries.value(named), info);
    EXPECT_EQ(info.title, QStringLiteral("テスト.mp3"));
    parseLibraryEntry(global_.libraryEntries.value(inFolder), info);
    EXPECT_EQ(info.title, QStringLiteral("春"));
    EXPECT_TRUE(libraryBytes().contains(platform::encodeFileName(named) + "\tテスト.mp3\t"));
    EXPECT_EQ(global_.attrStore().snapshot().countInternal, 2);

    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    ASSERT_TRUE(loadLibrary(libraryFile(), keys, entries));
    EXPECT_EQ(keys, global_.libraryKeys);
    report = rescan();
    EXPECT_TRUE(report.tagsRead.isEmpty()) << report.tagsRead.join(' ').toStdString();
    EXPECT_TRUE(report.dropped.isEmpty());
    EXPECT_EQ(global_.libraryKeys, QStringList({ named, inFolder }));

    putNamed(song + ".mp3", untitled);
    EXPECT_EQ(countDirEntries(internalRoot()), 3);
}

TEST_F(LibraryScanTest, FailedSaveReportsAndKeepsTheOldFile)
{
    makeTree();
    rescan();
    const QByteArray before = libraryBytes();
    for (int i = 0; i < 20; ++i)
        put(internalRoot() + QStringLiteral("/more/%1.mp3").arg(i), tunes::tuneTags(QStringLiteral("曲")));

    // A file-size limit below the new library's size: the write fails part-way.
    LibraryScanReport report;
    {
        testfiles::FileSizeLimit limit(rlim_t(before.size() + 100));
        ASSERT_TRUE(limit.isSet());
        report = rescan();
    }

    EXPECT_FALSE(report.isSaved);
    EXPECT_EQ(libraryBytes(), before);
    EXPECT_EQ(QDir(playerDataDir()).entryList(QDir::Files | QDir::Hidden), QStringList({ ".library" }));
    ASSERT_EQ(DlgError::shownLog().size(), 1);
    EXPECT_EQ(DlgError::shownLog().first().number, int(DlgError::UnableToSave));
    EXPECT_EQ(DlgError::shownLog().first().argument, libraryFile());
    EXPECT_EQ(global_.libraryKeys.size(), 25); // the library in memory is the new one
}

} // namespace
