// lumenReader's saved files found damaged: the settings record and the hidden-title list, each
// cut short, with bytes after it, of random bytes, grown to 100 MB, and unreadable. For each: a
// copy of the damaged file is kept beside it, what was whole is used, the file read costs no more
// memory than its largest size, a save afterwards leaves the copy as it was, and the notice names
// the copy.
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/ui/DamagedFileNotice.h"
#include "reader/ui/library/HiddenTitleList.h"

#include "platform/DamagedFiles.h"

#include "tests/support/engine/EngineFixture.h"
#include "tests/support/files/PeakMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include <unistd.h>

namespace {

constexpr qint64 kHugeBytes = qint64(100) << 20;
// What reading one file may add to the peak memory: its largest size is 32 KiB at most; reading
// a 100 MB file whole would add 100 MB.
constexpr long long kReadMemoryBound = 16ll << 20;

QByteArray randomBytes(int size)
{
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    // Never the magic of either file by chance.
    bytes[0] = 'Z';
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// One damaged file: its bytes, then (for the 100 MB case) zeros up to `growToBytes` (a sparse
// tail, costing no disk); a folder in its place when `isFolder`.
struct DamagedCase {
    const char* name;
    std::function<QByteArray()> bytes;
    qint64 growToBytes;
    bool isFolder;
    std::optional<platform::Damage> damage; // none: not reported
};

bool makeFile(const QString& path, const DamagedCase& c)
{
    if (c.isFolder)
        return QDir().mkpath(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes()) < 0)
        return false;
    return c.growToBytes == 0 || file.resize(c.growToBytes);
}

// The report of `path` among those waiting (they are all taken).
std::optional<platform::DamagedFile> reportOf(const QString& path)
{
    std::optional<platform::DamagedFile> found;
    for (const platform::DamagedFile& report : platform::takeDamagedFileReports())
        if (report.path == path)
            found = report;
    return found;
}

// What the notice says was found, after the file's name.
QString foundWords(platform::Damage damage)
{
    switch (damage) {
    case platform::Damage::Cut:
        return QStringLiteral("途中で切れています。");
    case platform::Damage::JunkAfter:
        return QStringLiteral("後ろに余分なデータがついています。");
    case platform::Damage::JunkBetween:
        return QStringLiteral("途中に余分なデータがはさまっています。");
    case platform::Damage::NotItsFormat:
        return QStringLiteral("このプログラムのファイルの形ではありません。");
    case platform::Damage::TooLarge:
        return QStringLiteral("ありえない大きさです。");
    case platform::Damage::Unreadable:
        return QStringLiteral("読みこめません。");
    }
    return QString();
}

// What every damaged file shows: the report, the copy beside it holding the damaged bytes, and
// the notice naming the file, what was found and the copy.
void expectReported(const QString& path, const DamagedCase& c, const QByteArray& before, int keptItems)
{
    const std::optional<platform::DamagedFile> report = reportOf(path);
    ASSERT_EQ(report.has_value(), c.damage.has_value());
    if (!report)
        return;
    EXPECT_EQ(report->damage, *c.damage);
    EXPECT_EQ(report->keptItems, keptItems);
    const QString notice = damagedFileNoticeText({ *report });
    EXPECT_TRUE(notice.startsWith(path + QStringLiteral(" は") + foundWords(report->damage)))
        << notice.toStdString();
    if (c.damage == platform::Damage::Unreadable) {
        EXPECT_TRUE(report->copyPath.isEmpty());
        EXPECT_TRUE(report->mustStay());
        return;
    }
    EXPECT_EQ(report->copyPath, path + QStringLiteral(".broken"));
    EXPECT_EQ(fileBytes(report->copyPath), before);
    EXPECT_EQ(QFileInfo(report->copyPath).size(), c.growToBytes ? c.growToBytes : before.size());
    EXPECT_TRUE(notice.contains(report->copyPath)) << notice.toStdString();
}

class DamagedSavedFilesTest : public engine_test::EngineTest {
protected:
    // A fresh home for one case: each file is reported once a run, by its path.
    QString caseHome(const char* name)
    {
        const QString path = home->root.path() + QStringLiteral("/case-") + QString::fromLatin1(name);
        QDir().mkpath(path);
        home->setHome(path);
        return path;
    }
};

// The settings record at lineSpacing 4 (@12), margin 2 (@344) and a first preset in layout mode
// 3 (@10504 + 18): the first lies in the first half of the record, the others beyond it.
QByteArray settingsRecord()
{
    ViewerSettings s;
    QByteArray image(kSettingsFileSize, '\0');
    encodeSettings(s, reinterpret_cast<std::uint8_t*>(image.data()));
    std::memcpy(image.data(), kSettingsMagic, sizeof kSettingsMagic);
    image[12] = 4;
    image[344] = 2;
    image[10504 + 18] = 3;
    return image;
}

TEST_F(DamagedSavedFilesTest, SettingsFileKeepsItsCopyAndItsWholePart)
{
    struct Expected {
        int lineSpacing;
        int margin;
        int presetLayout;
    };
    const Expected all { 4, 2, 3 };
    const Expected firstHalf { 4, 2, 0 };
    // Random bytes are read as they stand, through the range checks: not compared.
    const Expected any { -1, -1, -1 };
    struct Case {
        DamagedCase file;
        Expected kept;
    };
    const Case cases[] = {
        { { "cut", [] { return settingsRecord().left(kSettingsFileSize / 2); }, 0, false,
              platform::Damage::Cut },
            firstHalf },
        { { "junk after", [] { return settingsRecord() + randomBytes(1000); }, 0, false,
              platform::Damage::JunkAfter },
            all },
        { { "random bytes", [] { return randomBytes(kSettingsFileSize); }, 0, false,
              platform::Damage::NotItsFormat },
            any },
        { { "100 MB", [] { return settingsRecord(); }, kHugeBytes, false, platform::Damage::JunkAfter },
            all },
        { { "whole", [] { return settingsRecord(); }, 0, false, std::nullopt }, all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        const QString path = caseHome(c.file.name) + QStringLiteral("/lumenReader");
        ASSERT_TRUE(makeFile(path, c.file));
        const QByteArray before = fileBytes(path);
        if (c.file.growToBytes > 0) {
            // Measured in a child on a file of its own, so that this case's report stays first.
            const QString probe = caseHome("probe") + QStringLiteral("/lumenReader");
            ASSERT_TRUE(makeFile(probe, c.file));
            const long long growth = testfiles::peakMemoryGrowthBytes([] { loadSettings(); });
            ASSERT_GE(growth, 0);
            EXPECT_LT(growth, kReadMemoryBound);
            caseHome(c.file.name);
        }
        platform::takeDamagedFileReports();

        EXPECT_TRUE(loadSettings());
        const ViewerSettings& s = *engine().theSettings;
        if (c.kept.lineSpacing >= 0) {
            EXPECT_EQ(s.lineSpacing, c.kept.lineSpacing);
            EXPECT_EQ(s.margin, c.kept.margin);
            EXPECT_EQ(s.presets[0].layoutMode, c.kept.presetLayout);
        }
        expectReported(path, c.file, before, -1);

        // The next save writes a whole record; the copy keeps the damaged one.
        ASSERT_TRUE(saveSettings(false, false));
        EXPECT_EQ(QFileInfo(path).size(), kSettingsFileSize);
        if (c.file.damage) {
            EXPECT_EQ(fileBytes(path + QStringLiteral(".broken")), before);
        }
    }
}

// A settings file that cannot be read keeps its own warning, and the file, as before.
TEST_F(DamagedSavedFilesTest, UnreadableSettingsFileIsWarnedAboutNotCopied)
{
    const QString path = caseHome("unreadable") + QStringLiteral("/lumenReader");
    ASSERT_TRUE(QDir().mkpath(path));
    platform::takeDamagedFileReports();
    frontEndFake->clear();
    EXPECT_FALSE(loadSettings());
    EXPECT_TRUE(settingsFileUnreadable());
    EXPECT_FALSE(saveSettings(false, false));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(platform::takeDamagedFileReports().isEmpty());
}

QByteArray hiddenTitleImage(int titles)
{
    HiddenTitleList list;
    for (int i = 0; i < titles; ++i)
        list.add("/b/" + QByteArray::number(i) + ".TXT");
    return list.toImage();
}

TEST_F(DamagedSavedFilesTest, HiddenTitleListKeepsItsCopyAndItsWholeTitles)
{
    QByteArray otherVersion = hiddenTitleImage(2);
    otherVersion[3] = '2';
    struct Case {
        DamagedCase file;
        int keptTitles;
        bool isFileKept; // nothing is written over it
    };
    const Case cases[] = {
        { { "cut in half", [] { return hiddenTitleImage(3).left(hiddenTitleImage(3).size() / 2); }, 0, false,
              platform::Damage::Cut },
            1, false },
        { { "junk after", [] { return hiddenTitleImage(3) + randomBytes(1000); }, 0, false,
              platform::Damage::JunkAfter },
            3, false },
        { { "random bytes", [] { return randomBytes(4000); }, 0, false, platform::Damage::NotItsFormat }, 0,
            false },
        { { "100 MB", [] { return hiddenTitleImage(3); }, kHugeBytes, false, platform::Damage::JunkAfter }, 3,
            false },
        { { "unreadable", [] { return QByteArray(); }, 0, true, platform::Damage::Unreadable }, 0, true },
        { { "another version", [otherVersion] { return otherVersion; }, 0, false, std::nullopt }, 0, true },
        { { "whole", [] { return hiddenTitleImage(3); }, 0, false, std::nullopt }, 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        const QString path = caseHome(c.file.name) + QStringLiteral("/lumenReaderH");
        ASSERT_TRUE(makeFile(path, c.file));
        const QByteArray before = fileBytes(path);
        if (c.file.growToBytes > 0) {
            const QString probe = caseHome("probe-h") + QStringLiteral("/lumenReaderH");
            ASSERT_TRUE(makeFile(probe, c.file));
            const long long growth = testfiles::peakMemoryGrowthBytes([probe] {
                HiddenTitleList list;
                list.read(probe);
            });
            ASSERT_GE(growth, 0);
            EXPECT_LT(growth, kReadMemoryBound);
        }
        platform::takeDamagedFileReports();

        HiddenTitleList list;
        list.read(path);
        EXPECT_EQ(list.count(), c.keptTitles);
        for (int i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.at(i), "/b/" + QByteArray::number(i) + ".TXT");
        EXPECT_EQ(list.isFileKept(), c.isFileKept);
        expectReported(
            path, c.file, before, c.file.damage == platform::Damage::Unreadable ? -1 : c.keptTitles);

        // A change is saved whole over a damaged file once its copy is kept, never over a kept one.
        list.add("/b/NEW.TXT");
        EXPECT_EQ(list.write(path), !c.isFileKept);
        if (!c.isFileKept) {
            EXPECT_EQ(fileBytes(path), list.toImage());
        } else if (!c.file.isFolder) {
            EXPECT_EQ(fileBytes(path), before);
        }
    }
}

} // namespace
