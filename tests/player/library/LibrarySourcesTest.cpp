// The library's sources: which paths lie inside them, what a card slot without a root holds, and
// the quick test of the live storage against the snapshot of the last rescan.
#include "ScanFixture.h"

#include "player/library/LibrarySources.h"

namespace {

using LibrarySourcesTest = ScanFixture;

// Takes each path against the roots joined from the settings: a path counts as inside only when it
// lies below the root of a source that is switched on.
TEST_F(LibrarySourcesTest, PathsInsideTheEnabledSources)
{
    global_.useOther = true;
    // The trailing slash is deliberate: files below the folder must still match, and musicRootPath
    // gives the root back without it.
    global_.otherDir = home_.path() + QStringLiteral("/Other/");
    // Relative to the card, so the SD root becomes sdRoot() + "/Music" and a tune in another
    // folder of the same card is outside.
    global_.sdDir = QStringLiteral("/Music");
    const QString in = internalRoot();
    const struct {
        QString path;
        bool isOutside;
    } cases[] = {
        { in + QStringLiteral("/a.mp3"), false },
        { in + QStringLiteral("2/a.mp3"), true }, // a sibling whose name starts with the root's
        { sdRoot() + QStringLiteral("/Music/x/a.mp3"), false },
        { sdRoot() + QStringLiteral("/Other/a.mp3"), true },
        { home_.path() + QStringLiteral("/Other/a.mp3"), false },
        { QStringLiteral("/elsewhere/a.mp3"), true },
        { QString(), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOutsideLibrarySources(global_, c.path), c.isOutside) << c.path.toStdString();
    EXPECT_EQ(musicRootPath(global_, LibrarySourceOther), home_.path() + QStringLiteral("/Other"));
    EXPECT_TRUE(musicRootPath(global_, LibrarySource(9)).isEmpty());

    // The folder setting stays as it was; the switch alone turns a path that was inside in the
    // table into one outside.
    global_.useSD = false;
    EXPECT_TRUE(isOutsideLibrarySources(global_, sdRoot() + QStringLiteral("/Music/x/a.mp3")));
}

TEST_F(LibrarySourcesTest, CardSlotWithoutARootHoldsNothingAndScansNothing)
{
    EnvOverride noSd("PLATFORM_SD_CARD", QByteArray());
    // The internal and CF sources are taken out so that the results below rest on the SD slot with
    // its empty root.
    global_.useInternalDir = false;
    global_.useCF = false;
    EXPECT_TRUE(musicRootPath(global_, LibrarySourceSD).isEmpty());
    // An empty string is a prefix of every path, so a bare prefix test would take both of these as
    // inside: the absolute one even with a slash added to the root, the relative one without.
    EXPECT_TRUE(isOutsideLibrarySources(global_, QStringLiteral("/any/where.mp3")));
    EXPECT_TRUE(isOutsideLibrarySources(global_, QStringLiteral("relative.mp3")));
    EXPECT_FALSE(isLibrarySourcePresent(global_, LibrarySourceSD));
    // QDir takes an empty path as the current folder, so the count needs its own answer for it.
    EXPECT_EQ(countDirEntries(QString()), 0);

    // The current folder holds a tune: an empty root must not mean "here".
    QFile tune(home_.path() + QStringLiteral("/here.mp3"));
    ASSERT_TRUE(tune.open(QIODevice::WriteOnly));
    tune.close();
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(home_.path());
    LibraryScanReport report = rescan();
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked.
    QDir::setCurrent(oldCurrent);
    EXPECT_TRUE(global_.libraryKeys.isEmpty());
    EXPECT_TRUE(report.tagsRead.isEmpty());
    EXPECT_EQ(libraryBytes(), QByteArray()); // every source off or empty: an empty library file
}

TEST_F(LibrarySourcesTest, OutdatedWhenACountOrPresenceChangesOrFreeSpaceMovesMoreThan2MiB)
{
    StorageSnapshot stored;
    stored.countInternal = 3;
    stored.countCf = 1;
    stored.isCfPresent = true;
    stored.freeInternal = 100000;
    stored.freeCf = 5000;
    stored.countSd = 0;
    stored.isSdPresent = true;
    stored.freeSd = 0xFFFFFF00ull; // wraps against a live size past 2^32
    global_.useWmpDir = false;

    // Free space counts in KiB: a move of 2048 is still the same, 2049 is outdated. Across 2^32,
    // 0x100000400 - 0xFFFFFF00 = 0x500, or 1280 KiB, which is within the limit; 0x100100000 lies
    // 0x100100 away, far past it.
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table can capture nothing.
        void (*change)(StorageSnapshot&);
        bool isOutdated;
    } cases[] = {
        { "same", [](StorageSnapshot&) {}, false },
        { "internal free -2048", [](StorageSnapshot& s) { s.freeInternal -= 2048; }, false },
        { "internal free +2049", [](StorageSnapshot& s) { s.freeInternal += 2049; }, true },
        { "internal count", [](StorageSnapshot& s) { s.countInternal = 4; }, true },
        { "cf out", [](StorageSnapshot& s) { s.isCfPresent = false; }, true },
        { "cf count", [](StorageSnapshot& s) { s.countCf = 0; }, true },
        { "sd free across 2^32", [](StorageSnapshot& s) { s.freeSd = 0x100000400ull; }, false },
        { "sd free far", [](StorageSnapshot& s) { s.freeSd = 0x100100000ull; }, true },
        { "wmp off, count ignored", [](StorageSnapshot& s) { s.countWmp = 99; }, false },
        { "other off, count ignored", [](StorageSnapshot& s) { s.countOther = 99; }, false },
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that changes do not add up.
        StorageSnapshot live = stored;
        c.change(live);
        EXPECT_EQ(differsFromSnapshot(global_, stored, live), c.isOutdated) << c.what;
    }
    // The missing card that was outdated in the "cf out" case no longer counts once its source is
    // off.
    global_.useCF = false;
    StorageSnapshot cfOut = stored;
    cfOut.isCfPresent = false;
    EXPECT_FALSE(differsFromSnapshot(global_, stored, cfOut));
}

TEST_F(LibrarySourcesTest, ChosenCardFolderIsStoredRelativeToTheCard)
{
    setCardMusicDir(global_, LibrarySourceSD, sdRoot() + QStringLiteral("/Music/"));
    EXPECT_EQ(global_.sdDir, QStringLiteral("/Music"));
    // Choosing the card's root itself leaves nothing after the root is cut off, hence the empty
    // setting.
    setCardMusicDir(global_, LibrarySourceCF, cfRoot());
    EXPECT_EQ(global_.cfDir, QString());
    // A folder on the other card has no form relative to this one, so the call must leave this
    // value untouched.
    global_.cfDir = QStringLiteral("/keep");
    setCardMusicDir(global_, LibrarySourceCF, sdRoot() + QStringLiteral("/Music"));
    EXPECT_EQ(global_.cfDir, QStringLiteral("/keep"));
    EXPECT_EQ(musicRootPath(global_, LibrarySourceSD), sdRoot() + QStringLiteral("/Music"));
}

} // namespace
