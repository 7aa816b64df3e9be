// The reader's surroundings for the in-process window tests: a home under a temporary folder with
// an empty book folder, the test fonts, a 480x640 screen, and no card mounted (a mount table of
// its own, card folders that do not exist).
#pragma once

#include "tests/support/readerui/ReaderTestApplication.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Sets up the home under `root`; `books` is its book folder.
inline void prepareReaderHome(const QTemporaryDir& root, QString* books)
{
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    *books = home + "/Documents/Book_Files";
    ASSERT_TRUE(QDir().mkpath(*books));
    const QString mounts = root.filePath("mounts");
    QFile table(mounts);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("proc /proc proc rw 0 0\n");
    table.close();
    qputenv("HOME", home.toLocal8Bit());
    qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
    qputenv("PLATFORM_SCREEN_SIZE", "480x640");
    qputenv("PLATFORM_SD_CARD", root.filePath("sd").toLocal8Bit());
    qputenv("PLATFORM_CF_CARD", root.filePath("cf").toLocal8Bit());
    qputenv("PLATFORM_MOUNT_TABLE", mounts.toLocal8Bit());
}
