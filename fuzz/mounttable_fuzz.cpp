// The mount table as outside data (it is the kernel's, or any file PLATFORM_MOUNT_TABLE names):
// any text read as the table must give mount points from which the card slots and the other
// media are judged without a crash. The two card roots are folders of the run's own temporary
// folder; "@SD" and "@CF" in the input stand for them, so a table naming them reaches the matching
// paths. The input's first byte is not table: bit 0 puts the "NotAvailable" marker into the SD
// root, and bits 1 to 3 equal to 1 (one input in eight) read the table through its file
// (PLATFORM_MOUNT_TABLE) as the programs do.
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"
#include "platform/Storage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The card roots, made at the first input, removed at exit.
struct CardFolders {
    std::unique_ptr<QTemporaryDir> folder = makeScratchFolder(QStringLiteral("mounttable_fuzz"));
    QString sd = folder->path() + QStringLiteral("/sd");
    QString cf = folder->path() + QStringLiteral("/cf");
    CardFolders()
    {
        QDir().mkpath(sd);
        QDir().mkpath(cf);
        qputenv("PLATFORM_SD_CARD", sd.toLocal8Bit());
        qputenv("PLATFORM_CF_CARD", (cf + QLatin1Char('/')).toLocal8Bit());
    }
};

// Qt warns about every path holding a NUL ("\000" in a table); the warnings only slow the run.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

const CardFolders& cards()
{
    static const auto previous = qInstallMessageHandler(dropMessage);
    (void)previous;
    static const CardFolders folders;
    return folders;
}

// Each run's table file, removed when the input is done.
struct TableFile {
    QString path;
    ~TableFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    input.replace("@SD", cards().sd.toLocal8Bit()).replace("@CF", cards().cf.toLocal8Bit());
    // The marker is made or removed only when the input asks for the other state than the last.
    static bool marked = false;
    if (bool(data[0] & 1) != marked) {
        marked = data[0] & 1;
        const QString marker = cards().sd + QLatin1Char('/') + QLatin1String(platform::kCardMarkerName);
        if (marked)
            QFile(marker).open(QIODevice::WriteOnly);
        else
            QFile::remove(marker);
    }

    // One input in eight reads the table through its file, as the programs do; the others hand
    // the text to the parser directly and touch no file.
    const bool throughFile = (data[0] & 0x0E) == 0x02;
    const TableFile table { throughFile ? cards().folder->filePath(QStringLiteral("mounts")) : QString() };
    if (throughFile) {
        QFile out(table.path);
        if (!out.open(QIODevice::WriteOnly) || out.write(input) != input.size())
            return 0;
        qputenv("PLATFORM_MOUNT_TABLE", table.path.toLocal8Bit());
    }
    const QByteArray text = throughFile ? platform::readMountTable() : input;
    CHECK(text.size() == qMin(input.size(), qsizetype(4 * 1024 * 1024)));
    const QStringList points = platform::parseMountPoints(text);
    CHECK(points.size() <= text.count('\n') + 1);

    const bool sd = platform::isCardAvailable(platform::kSdCard, points);
    CHECK(!(sd && (data[0] & 1))); // a marked card is never available
    (void)platform::isCardAvailable(platform::kCfCard, points);
    if (throughFile)
        CHECK(platform::isCardAvailable(platform::kSdCard) == sd); // the table read from the file

    QSet<QString> roots;
    for (const platform::MediaMount& medium : platform::otherMedia(points)) {
        CHECK(!medium.name.isEmpty() && medium.root.endsWith(medium.name));
        CHECK(!roots.contains(medium.root));
        roots.insert(medium.root);
        CHECK(medium.root != platform::cardRoot(platform::kSdCard));
        CHECK(medium.root != platform::cardRoot(platform::kCfCard));
        (void)platform::mapDevicePath(medium.root + QStringLiteral("/Music"));
    }
    for (const QString& point : points)
        (void)platform::mapDevicePath(point);
    return 0;
}
