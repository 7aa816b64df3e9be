// Purging the effect-picture indexes: only "*.snq" files inside "snq" folders go, and a card slot
// without a card (or without a root) purges nothing, least of all the current folder.
#include "player/core/DlgError.h"
#include "player/library/EffectIndexPurge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Holds one environment variable at a given value for the object's lifetime and puts the earlier
// state back on destruction, so no test leaks its settings into the next. Copying is deleted
// because two owners would each restore the variable.
class EnvValue {
public:
    // The old value and whether the variable existed are both read before the body changes it. The
    // name is kept as a bare pointer, so it must outlive the object; the string literals passed
    // here do.
    EnvValue(const char* name, const QByteArray& value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        // A null array means "unset", while an empty but non-null one would set the variable to an
        // empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvValue()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* name_;
    QByteArray old_;
    // Kept apart from the old value because qgetenv alone does not tell a variable that was unset
    // from one that was set but empty.
    bool wasSet_;
};

class EffectIndexPurgeTest : public ::testing::Test {
protected:
    // Points the home folder, the SD root and the mount table into the temporary folder, so a
    // purge works on test files and not on the user's own. The CF variable gets a null array and
    // is therefore unset.
    EffectIndexPurgeTest()
        : home_("HOME", dir_.path().toUtf8() + "/home")
        , sd_("PLATFORM_SD_CARD", dir_.path().toUtf8() + "/sd")
        , cf_("PLATFORM_CF_CARD", QByteArray())
        , mounts_("PLATFORM_MOUNT_TABLE", dir_.path().toUtf8() + "/mounts")
    {
        // The log outlives a single test, so it is emptied here for the later checks to count only
        // this test's messages.
        DlgError::clearShownLog();
    }

    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    void touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        // A failed ASSERT in a helper only leaves the helper; the test that called it runs on with
        // the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

    // Rewrites the whole mount table: one line for the SD root when mounted, an empty file
    // otherwise. The file is closed on return, so the next purge reads the finished table.
    void setSdMounted(bool isMounted) const
    {
        QFile table(path(QStringLiteral("mounts")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (isMounted)
            table.write("/dev/sdz1 " + path(QStringLiteral("sd")).toUtf8() + " vfat rw 0 0\n");
    }

    // Must stay the first member: the variables below build their values from its path, and they
    // are restored before the folder is deleted.
    QTemporaryDir dir_;
    EnvValue home_;
    EnvValue sd_;
    EnvValue cf_;
    EnvValue mounts_;
};

TEST_F(EffectIndexPurgeTest, OnlyIndexFilesInsideSnqFoldersGo)
{
    const struct {
        const char* file;
        bool stays;
    } files[] = {
        { "t/a/snq/x.snq", false },
        { "t/a/snq/y.z.snq", false },
        { "t/a/snq/keep.jpg", true }, // so the folder stays too
        { "t/a/snq/snq", true }, // no extension
        { "t/a/snq/deeper/w.snq", true }, // a folder inside "snq" is not an index folder
        { "t/a/snq/deeper/snq/v.snq", false },
        { "t/b/snq/only.snq", false },
        { "t/c/loose.snq", true },
        { "t/.hidden/snq/h.snq", true },
        { "t/d/snq/.h.snq", true },
        { "t/snq.snq", true },
    };
    // The whole tree is built before the single purge, so files that go and files that stay lie
    // side by side in the same folders.
    for (const auto& f : files)
        touch(QString::fromLatin1(f.file));
    // A link back up the tree is not followed (it would never end).
    ASSERT_TRUE(QFile::link(path(QStringLiteral("t")), path(QStringLiteral("t/a/loop"))));

    EXPECT_TRUE(purgeSnq(path(QStringLiteral("t")), false));
    for (const auto& f : files)
        EXPECT_EQ(exists(QString::fromLatin1(f.file)), f.stays) << f.file;
    EXPECT_FALSE(exists(QStringLiteral("t/b/snq"))); // emptied, so removed
    EXPECT_TRUE(exists(QStringLiteral("t/a/snq")));
    EXPECT_TRUE(DlgError::shownLog().isEmpty());
}

TEST_F(EffectIndexPurgeTest, AbsentOrEmptyCardRootsPurgeNothing)
{
    touch(QStringLiteral("home/Documents/Music_Files/snq/doc.snq"));
    touch(QStringLiteral("sd/snq/card.snq"));
    touch(QStringLiteral("here/snq/current.snq"));
    const QString oldCurrent = QDir::currentPath();
    // An empty path given to QDir means the current folder. Standing in a folder with an index of
    // its own makes a purge that lets an empty root through visible.
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("here"))));

    // The SD slot has a root but no card in it; the CF slot has no root at all.
    setSdMounted(false);
    // The home Music folder does not exist yet and is not expected in the list; an index created
    // there further down is purged as well.
    EXPECT_EQ(snqPurgeRoots(), QStringList { path(QStringLiteral("home/Documents")) });
    EXPECT_TRUE(purgeAllSnq());
    EXPECT_FALSE(exists(QStringLiteral("home/Documents/Music_Files/snq/doc.snq")));
    EXPECT_TRUE(exists(QStringLiteral("sd/snq/card.snq")));
    EXPECT_TRUE(exists(QStringLiteral("here/snq/current.snq")));
    EXPECT_TRUE(purgeSnq(QString(), false));
    // A folder that does not exist counts as success, since there is nothing to delete.
    EXPECT_TRUE(purgeSnq(path(QStringLiteral("nowhere")), false));
    EXPECT_TRUE(exists(QStringLiteral("here/snq/current.snq")));

    // With the card in, its indexes go too; the current folder still keeps its own.
    setSdMounted(true);
    touch(QStringLiteral("home/Music/snq/wmp.snq"));
    EXPECT_TRUE(purgeAllSnq());
    EXPECT_FALSE(exists(QStringLiteral("sd/snq/card.snq")));
    EXPECT_FALSE(exists(QStringLiteral("home/Music/snq/wmp.snq")));
    EXPECT_TRUE(exists(QStringLiteral("here/snq/current.snq")));
    // The current folder belongs to the whole process, and this one is about to be deleted with
    // the temporary folder.
    QDir::setCurrent(oldCurrent);
}

TEST_F(EffectIndexPurgeTest, AnIndexThatCannotBeDeletedStopsThePurge)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser deletes from a read-only folder";
    touch(QStringLiteral("home/Documents/a/snq/stuck.snq"));
    touch(QStringLiteral("home/Documents/b/snq/later.snq"));
    const QString locked = path(QStringLiteral("home/Documents/a/snq"));
    // Without write permission the folder can still be listed and entered, but no file can be
    // removed from it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool isPurged = purgeAllSnq();
    // Permissions come back before any check, so a failing ASSERT cannot leave a locked folder
    // that the temporary folder's clean-up is unable to empty.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(isPurged);
    // This has to be an ASSERT, because front() below needs a non-empty log.
    ASSERT_EQ(DlgError::shownLog().size(), 1);
    EXPECT_EQ(DlgError::shownLog().front().number, int(DlgError::UnableToRemove));
    EXPECT_EQ(DlgError::shownLog().front().argument, locked + QStringLiteral("/stuck.snq"));
    EXPECT_TRUE(exists(QStringLiteral("home/Documents/b/snq/later.snq"))); // listed by name: after "a"
}

} // namespace
