// TuneDeck's saved files found damaged: the configuration, the library file, the attribute file
// and a playlist, each cut short, with lines that belong to none of its entries, of random bytes,
// grown to 100 MB, and unreadable. For each: a copy of the damaged file is kept beside it, what
// was whole is kept, a file larger than its format can be is not read (no 100 MB in memory), and
// the notice names the file and its copy.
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

enum class Kind { Cut, Junk, Random, Huge, Unreadable };

struct DamageCase {
    const char* name;
    Kind kind;
};

const DamageCase kDamages[] = {
    { "cut", Kind::Cut },
    { "junk", Kind::Junk },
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
        // A line QSettings cannot parse makes the configuration one of another form.
        return { isConfig ? platform::Damage::NotItsFormat : platform::Damage::JunkAfter, 3 };
    case Kind::Random:
        // Damaged whatever its lines happen to give; the kind is not compared.
        return { platform::Damage::NotItsFormat, kAnyCount };
    case Kind::Huge:
        return { platform::Damage::TooLarge, 0 };
    case Kind::Unreadable:
        return { platform::Damage::Unreadable, 0 };
    }
    return {};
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
            EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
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

} // namespace
