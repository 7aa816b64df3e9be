// TuneDeck's saved files found damaged: the configuration, the library file, the attribute file
// and a playlist, each cut short, with a line that belongs to none of its entries after them or
// between them, with 100 random bytes after them, of random bytes, grown to 100 MB, and
// unreadable. For each: a copy of the damaged file is kept beside it, what was whole is kept, a
// file larger than its format can be is read no further than that (no 100 MB in memory, its
// whole entries kept), and the notice names the file, what was found and its copy.
#include "player/core/DamagedFileNotice.h"
#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/PlaylistFiles.h"
#include "player/library/TuneAttributes.h"

#include "platform/Config.h"
#include "platform/DamagedFiles.h"

#include "tests/support/files/PeakMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

namespace {

constexpr qint64 kHugeBytes = qint64(100) << 20;
// Reading a file larger than its format can be takes none of it into memory; 100 MB read whole
// would add 100 MB.
constexpr long long kReadMemoryBound = 16ll << 20;
// Not checked: how many entries random bytes happen to give.
constexpr int kAnyCount = -2;

QByteArray randomBytes(int size)
{
    std::mt19937 random(11);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    bytes[0] = 'Z';
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// One saved file of the player: its name in the case's folder, its whole text of three entries,
// and how many entries a read of `path` kept.
struct SavedFile {
    const char* name;
    QByteArray whole;
    std::function<int(const QString& path)> read;
    bool isCutDamage; // a last line without LF is damage (playlists come from other programs too)
};

int readConfig(const QString& path)
{
    qputenv("XDG_CONFIG_HOME", QFileInfo(path).path().toUtf8());
    platform::Config config(QStringLiteral("TuneDeck"));
    config.setGroup(QStringLiteral("Parameters"));
    int kept = 0;
    for (const char* key : { "A", "B", "C" })
        kept += config.readEntry(QString::fromLatin1(key)) == QStringLiteral("1") ? 1 : 0;
    return kept;
}

int readLibraryFile(const QString& path)
{
    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    loadSavedLibrary(path, keys, entries);
    return static_cast<int>(keys.size());
}

int readAttributes(const QString& path)
{
    TuneAttrStore store;
    readAttributeFile(path, store);
    return static_cast<int>(store.records().size());
}

int readPlaylist(const QString& path)
{
    QStringList list;
    readPlaylistFile(path, list);
    return static_cast<int>(list.size());
}

const SavedFile kSavedFiles[] = {
    { "TuneDeck.conf", "[Parameters]\nA=1\nB=1\nC=1\n", readConfig, true },
    { ".library",
        "/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n/m/b.mp3\tB\t\t\t\t1\t1\t0\t\n/m/c.mp3\tC\t\t\t\t1\t1\t0\t\n",
        readLibraryFile, true },
    { ".library.attr2",
        "1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n/m/a.mp3\t1\t1\t1\t\t\n/m/b.mp3\t1\t1\t1\t\t\n/m/c.mp3\t1\t1\t1\t\t\n",
        readAttributes, true },
    { "Playlist.m3u", "#EXTM3U\n/m/a.mp3\n/m/b.mp3\n/m/c.mp3\n", readPlaylist, false },
};

enum class Kind { Cut, Junk, JunkBetween, RandomAfter, Random, Huge, Unreadable };

struct DamageCase {
    const char* name;
    Kind kind;
};

const DamageCase kDamages[] = {
    { "cut", Kind::Cut },
    { "junk", Kind::Junk },
    { "junk between", Kind::JunkBetween },
    { "100 random bytes after", Kind::RandomAfter },
    { "random bytes", Kind::Random },
    { "100 MB", Kind::Huge },
    { "unreadable", Kind::Unreadable },
};

// The file's bytes for a damage, or false for a folder in its place.
bool makeDamaged(const QString& path, const SavedFile& file, Kind kind)
{
    if (kind == Kind::Unreadable)
        return QDir().mkpath(path);
    QByteArray bytes = file.whole;
    if (kind == Kind::Cut)
        bytes.chop(2); // into the last line
    else if (kind == Kind::Junk)
        bytes += QByteArray("no entry\0 here\n", 15);
    else if (kind == Kind::JunkBetween)
        bytes.insert(bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1, QByteArray("no entry\0 here\n", 15));
    else if (kind == Kind::RandomAfter)
        bytes += randomBytes(100);
    else if (kind == Kind::Random)
        bytes = randomBytes(4000);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return kind != Kind::Huge || out.resize(kHugeBytes);
}

struct Expected {
    std::optional<platform::Damage> damage;
    int kept;
};

Expected expectedFor(const SavedFile& file, Kind kind)
{
    const bool isConfig = QLatin1String(file.name) == QLatin1String("TuneDeck.conf");
    switch (kind) {
    case Kind::Cut:
        if (!file.isCutDamage)
            return { std::nullopt, 3 };
        return { platform::Damage::Cut, 2 };
    case Kind::Junk:
    case Kind::RandomAfter:
        return { platform::Damage::JunkAfter, 3 };
    case Kind::JunkBetween:
        // A line QSettings cannot parse among the settings makes the configuration one of another
        // form.
        return { isConfig ? platform::Damage::NotItsFormat : platform::Damage::JunkBetween, 3 };
    case Kind::Random:
        // Damaged whatever its lines happen to give; the kind is not compared.
        return { platform::Damage::NotItsFormat, kAnyCount };
    case Kind::Huge:
        return { platform::Damage::TooLarge, 3 };
    case Kind::Unreadable:
        return { platform::Damage::Unreadable, 0 };
    }
    return {};
}

// What the notice says was found, after the file's name.
const char* foundWords(platform::Damage damage)
{
    switch (damage) {
    case platform::Damage::Cut:
        return "was cut short.";
    case platform::Damage::JunkAfter:
        return "has bytes after its last entry that belong to none of its entries.";
    case platform::Damage::JunkBetween:
        return "holds bytes between its entries that belong to none of them.";
    case platform::Damage::NotItsFormat:
        return "is not a file of the form Tune Deck saves.";
    case platform::Damage::TooLarge:
        return "is larger than such a file can be.";
    case platform::Damage::Unreadable:
        return "cannot be read.";
    }
    return "";
}

TEST(DamagedSavedFiles, EveryFileKeepsItsCopyAndItsWholeEntries)
{
    QTemporaryDir root;
    for (const SavedFile& file : kSavedFiles) {
        for (const DamageCase& damage : kDamages) {
            SCOPED_TRACE(std::string(file.name) + ", " + damage.name);
            const QString folder = root.path() + QLatin1Char('/') + QString::fromLatin1(file.name)
                + QLatin1Char('-') + QString::number(static_cast<int>(damage.kind));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(file.name);
            ASSERT_TRUE(makeDamaged(path, file, damage.kind));
            const QByteArray before = fileBytes(path);
            const Expected expected = expectedFor(file, damage.kind);
            if (damage.kind == Kind::Huge) {
                // Measured in a child on a file of its own, so that this case's report stays first.
                const QString probe = folder + QStringLiteral("-probe/") + QString::fromLatin1(file.name);
                ASSERT_TRUE(QDir().mkpath(QFileInfo(probe).path()));
                ASSERT_TRUE(makeDamaged(probe, file, damage.kind));
                const long long growth
                    = testfiles::peakMemoryGrowthBytes([&file, probe] { file.read(probe); });
                ASSERT_GE(growth, 0);
                EXPECT_LT(growth, kReadMemoryBound);
            }
            platform::takeDamagedFileReports();

            const int kept = file.read(path);
            if (expected.kept != kAnyCount) {
                EXPECT_EQ(kept, expected.kept);
            }

            std::optional<platform::DamagedFile> report;
            for (const platform::DamagedFile& r : platform::takeDamagedFileReports())
                if (r.path == path)
                    report = r;
            ASSERT_EQ(report.has_value(), expected.damage.has_value());
            if (!report)
                continue;
            if (damage.kind != Kind::Random) {
                EXPECT_EQ(report->damage, *expected.damage);
            }
            if (damage.kind != Kind::Unreadable && expected.kept != kAnyCount) {
                EXPECT_EQ(report->keptItems, expected.kept);
            }
            const QString notice = DamagedFileNotice::text({ *report });
            EXPECT_TRUE(
                notice.startsWith(path + QLatin1Char(' ') + QLatin1String(foundWords(report->damage))))
                << notice.toStdString();
            if (expected.kept == 3) {
                EXPECT_TRUE(notice.contains(QStringLiteral("\nThe 3 whole entries in it are kept.\n")))
                    << notice.toStdString();
            }
            if (damage.kind == Kind::Unreadable) {
                EXPECT_TRUE(report->mustStay());
                EXPECT_TRUE(QFileInfo(path).isDir());
                continue;
            }
            EXPECT_EQ(report->copyPath, path + QStringLiteral(".broken"));
            EXPECT_TRUE(notice.contains(report->copyPath)) << notice.toStdString();
            EXPECT_EQ(fileBytes(report->copyPath), before);
            if (damage.kind == Kind::Huge) {
                EXPECT_EQ(QFileInfo(report->copyPath).size(), kHugeBytes);
            }
        }
    }
}

// A library of nine tunes followed by random bytes past the largest size a library can be: read
// no further than that size, its nine tunes are kept and written again alone; the copy holds
// the whole damaged file.
TEST(DamagedSavedFiles, ALibraryWithJunkPastItsLargestSizeKeepsItsTunes)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/.library");
    QByteArray tunes;
    for (int n = 1; n <= 9; ++n)
        tunes += QStringLiteral("/m/%1/tune%2.mp3\tTune %2\t\t\t\t120\t%2\t0\t\n")
                     .arg(n > 4 ? "sub" : "top")
                     .arg(n)
                     .toUtf8();
    const qint64 junkBytes = kMaxLibraryFileBytes + (qint64(1) << 20);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(tunes), tunes.size());
        std::mt19937_64 random(3);
        QByteArray block(1 << 16, Qt::Uninitialized);
        for (qint64 written = 0; written < junkBytes; written += block.size()) {
            for (qsizetype i = 0; i < block.size(); i += 8) {
                const std::uint64_t word = random();
                std::memcpy(block.data() + i, &word, 8);
            }
            ASSERT_EQ(out.write(block), block.size());
        }
    }
    const qint64 fileSize = QFileInfo(path).size();
    platform::takeDamagedFileReports();

    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    EXPECT_TRUE(loadSavedLibrary(path, keys, entries));
    EXPECT_EQ(keys.size(), 9);
    const QList<platform::DamagedFile> reports = platform::takeDamagedFileReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().damage, platform::Damage::TooLarge);
    EXPECT_EQ(reports.first().keptItems, 9);
    EXPECT_EQ(fileBytes(path), tunes);
    EXPECT_EQ(QFileInfo(reports.first().copyPath).size(), fileSize);
    const QString notice = DamagedFileNotice::text(reports);
    EXPECT_TRUE(notice.contains(QStringLiteral("\nThe 9 whole entries in it are kept.\n")))
        << notice.toStdString();
}

} // namespace
