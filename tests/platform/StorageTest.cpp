// The storages as the lists number them: ids, names, pictures, roots and availability over the
// configured card roots and a mount table, and free space in KiB.
#include "platform/Storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = { qgetenv("HOME"), qgetenv("PLATFORM_SD_CARD"), qgetenv("PLATFORM_CF_CARD"),
            qgetenv("PLATFORM_MOUNT_TABLE") };
        QDir().mkpath(sd());
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("PLATFORM_SD_CARD", sd().toUtf8());
        qputenv("PLATFORM_CF_CARD", QByteArray()); // a slot that is not configured
        qputenv("PLATFORM_MOUNT_TABLE", (dir_.path() + QStringLiteral("/mounts")).toUtf8());
        QFile table(dir_.path() + QStringLiteral("/mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("/dev/mmcblk0p1 " + sd().toUtf8()
            + " vfat rw 0 0\n/dev/sdc1 /media/user/USB\\040STICK vfat rw 0 0\n");
    }
    void TearDown() override
    {
        const char* names[] = { "HOME", "PLATFORM_SD_CARD", "PLATFORM_CF_CARD", "PLATFORM_MOUNT_TABLE" };
        for (int i = 0; i < 4; ++i)
            qputenv(names[i], saved_[i]);
    }
    QString sd() const { return dir_.path() + QStringLiteral("/sd"); }

    QTemporaryDir dir_;
    QList<QByteArray> saved_;
};

TEST_F(StorageTest, ListsInternalCardsAndOtherMediaById)
{
    const QList<platform::StorageEntry> list = platform::storages();
    ASSERT_EQ(list.size(), 4);
    const struct {
        int id;
        QString picture;
        QString root;
        bool isAvailable;
    } expected[] = {
        { platform::kStorageIdInternal, QStringLiteral("storage-internal"), dir_.path(), true },
        { platform::kStorageIdSd, QStringLiteral("storage-sd"), sd(), true },
        { platform::kStorageIdCf, QStringLiteral("storage-cf"), QString(), false },
        { platform::kStorageIdFirstMedium, QStringLiteral("storage-media"),
            QStringLiteral("/media/user/USB STICK"), true },
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].id, expected[i].id) << i;
        EXPECT_EQ(list[i].pictureName, expected[i].picture) << i;
        EXPECT_EQ(list[i].root, expected[i].root) << i;
        EXPECT_EQ(list[i].isAvailable, expected[i].isAvailable) << i;
        EXPECT_FALSE(list[i].name.isEmpty()) << i;
        EXPECT_EQ(platform::storageIdAt(i), expected[i].id);
        EXPECT_EQ(platform::storageRoot(expected[i].id), expected[i].root);
        EXPECT_EQ(platform::isStorageAvailable(expected[i].id), expected[i].isAvailable);
    }
    EXPECT_EQ(list[3].name, QStringLiteral("USB STICK"));
    EXPECT_EQ(platform::storageCount(), 4);
    EXPECT_EQ(platform::storageIdAt(4), 0);
    EXPECT_EQ(platform::storageIdAt(-1), 0);
    EXPECT_TRUE(platform::storageName(2).isEmpty()); // the handheld's built-in disk has no counterpart
    EXPECT_FALSE(platform::isStorageAvailable(2));

    // Out of the mount table, the SD slot is listed but not available.
    QFile table(dir_.path() + QStringLiteral("/mounts"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.close();
    EXPECT_FALSE(platform::isStorageAvailable(platform::kStorageIdSd));
    EXPECT_EQ(platform::storageFreeKiB(platform::kStorageIdSd), 0);
}

TEST_F(StorageTest, FreeSpaceInKiB)
{
    EXPECT_GT(platform::storageFreeKiB(platform::kStorageIdInternal), 0);
    EXPECT_EQ(platform::storageFreeKiB(platform::kStorageIdCf), 0);
    EXPECT_EQ(platform::freeKiBAt(QString()), 0);
    EXPECT_EQ(platform::freeKiBAt(dir_.path() + QStringLiteral("/missing")), 0);
    EXPECT_GT(platform::freeKiBAt(dir_.path()), 0);
}

TEST_F(StorageTest, ReadsTheMountTableWholeUpToItsLimit)
{
    // Tables around the size of one read and around the 4 MiB limit, of bytes that differ from
    // place to place, so that a piece read twice or left out shows.
    const qsizetype limit = 4 * 1024 * 1024;
    const QString path = dir_.path() + QStringLiteral("/mounts");
    for (const qsizetype size : { qsizetype(0), qsizetype(1), qsizetype(16383), qsizetype(16384),
             qsizetype(16385), qsizetype(100000), limit - 1, limit, limit + 1, limit + 20000 }) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        QFile table(path);
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(table.write(bytes), size);
        table.close();
        EXPECT_EQ(platform::readMountTable(), bytes.left(limit)) << size;
    }
    // The kernel's own table reports a size of 0 and is read to its end all the same.
    qputenv("PLATFORM_MOUNT_TABLE", "/proc/self/mounts");
    const QByteArray kernelTable = platform::readMountTable();
    EXPECT_TRUE(kernelTable.endsWith('\n'));
    EXPECT_FALSE(platform::parseMountPoints(kernelTable).isEmpty());
}

} // namespace
