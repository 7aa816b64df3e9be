// Effect-picture index files as outside data. The bytes are scanned line by line (every
// writable path composes into a line that reads back the same), then read as the index of a
// tune whose folders hold two small pictures: the picture chosen for a position matches its
// path, a second unforced call hands out nothing new, and the index the store writes back reads
// back into the same index.
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"
#include "player/core/EffectImageStore.h"
#include "player/core/SnqIndexFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Setting {
    // In memory where the machine has it: every input is written and saved twice.
    std::unique_ptr<QTemporaryDir> dir = makeScratchFolder(QStringLiteral("snq_index_fuzz"));
    QString tune;
    QString index;
};

// One tune with pictures "snq/p.png" and "q.png" beside it, for the whole run.
const Setting& setting()
{
    static Setting* made = [] {
        static int argc = 1;
        static char name[] = "snq_index_fuzz";
        static char* argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);
        // Every line read and every picture missing is logged; the run would spend its time there.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        qputenv("PLATFORM_MEMAVAILABLE_KB", "1048576");
        auto* s = new Setting;
        const QString music = s->dir->path() + QStringLiteral("/music");
        QDir().mkpath(music + QStringLiteral("/snq"));
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(music + QStringLiteral("/snq/p.png"));
        picture.scaled(5, 4).save(music + QStringLiteral("/q.png"));
        s->tune = music + QStringLiteral("/t.mp3");
        s->index = EffectImageStore::indexPathOfTune(s->tune);
        // The setting outlives every input and is never destroyed; its folder goes at exit.
        std::atexit([] { made->dir.reset(); });
        return s;
    }();
    return *made;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int entryLineCount(const QByteArray& text)
{
    return int(text.count(QByteArray("\n") + kSnqEntryPrefix));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Setting& s = setting();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QVector<SnqIndexLine> lines = parseSnqIndex(bytes);
    for (const SnqIndexLine& line : lines) {
        CHECK(!line.path.isEmpty() && line.path.size() <= kSnqMaxPathBytes);
        if (isWritableSnqPath(line.path))
            CHECK(parseSnqIndex(formatSnqIndexLine(line.start, line.path)) == QVector<SnqIndexLine> { line });
    }

    {
        QFile index(s.index);
        if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || index.write(bytes) != bytes.size())
            return 0;
    }
    EffectImageStore store(true);
    store.loadIndex(s.tune, false);
    CHECK(store.entryCount() <= lines.size());
    for (const int position : { -1, 0, 1, 59, 3600, 2147483647 }) {
        const QImage* forced = store.imageAt(position, true);
        if (store.entryCount() > 0)
            CHECK((forced != nullptr) == !store.imagePathAt(position).isEmpty());
        store.imageAt(position, false);
        CHECK(store.imageAt(position, false) == nullptr);
    }

    CHECK(store.saveIndex());
    const QByteArray written = readAll(s.index);
    CHECK(written.startsWith(snqIndexHeader()));
    CHECK(entryLineCount(written) <= store.entryCount());
    EffectImageStore again(true);
    again.loadIndex(s.tune, false);
    again.imageAt(0, true);
    CHECK(again.entryCount() == entryLineCount(written));
    CHECK(again.saveIndex());
    CHECK(readAll(s.index) == written);
    QFile::remove(s.index);
    return 0;
}
