// Time to a filled media list, offscreen with the list shown and the application raised: a folder
// of 2,000 tagged MP3 tunes (Japanese titles, made at start with Debian's sox and lame) listed
// through the build's MP3 decoder plug-in, and the "Library All" view of a 10,000-entry library
// with the Play Count column shown. "max_block_ms" is the longest time the event loop went
// without a turn during the fill (a 0 ms timer measures it). The folder's list is saved as
// media_list_folder.png beside the benchmark, to be looked at.
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"
#include "player/ui/browser/MediaListBuilder.h"
#include "player/ui/browser/MediaListView.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/tunes/TaggedTunes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFolderTunes = 2000;
constexpr int kLibraryEntries = 10000;

QString benchFolder()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath();
}

class ListWorld {
public:
    ListWorld()
    {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("PLATFORM_SD_CARD", QByteArray());
        qputenv("PLATFORM_CF_CARD", QByteArray());
        global_.setPluginManager(
            std::make_unique<PluginManager>(benchFolder() + QStringLiteral("/../bin/plugins/music")));
        for (int i = 0; i < GlobalObj::ColumnSlots; ++i)
            global_.columnLayout[i] = ColumnNone;
        global_.columnLayout[0] = ColumnTitle;
        global_.columnLayout[1] = ColumnArtist;
        global_.columnLayout[2] = ColumnPlayTime;
        global_.columnLayout[3] = ColumnPlayCount;
        global_.columnWidths[0] = 240;
        global_.unknownText = QStringLiteral("Unknown");
        global_.isRaised = true;
        gGlobal = &global_;
        setLibraryServices(&services_);
        QDir().mkpath(playerDataDir());
        list_ = std::make_unique<MediaListView>();
        list_->resize(480, 640);
        list_->show();
    }
    ~ListWorld()
    {
        list_.reset();
        setLibraryServices(nullptr);
        gGlobal = nullptr;
    }
    QString musicRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }
    GlobalObj& global() { return global_; }
    MediaListView& list() { return *list_; }

private:
    QTemporaryDir home_;
    GlobalObj global_;
    MusicLibraryServices services_;
    std::unique_ptr<MediaListView> list_;
};

ListWorld& world()
{
    static int argc = 1;
    static char name[] = "player_ui_bench";
    static char* argv[] = { name, nullptr };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static ListWorld instance;
    return instance;
}

// The longest stretch without an event-loop turn while `work` runs.
template <class Work> double maxBlockMs(Work&& work)
{
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    ticker.start();
    sinceTurn.start();
    work();
    longest = qMax(longest, sinceTurn.elapsed());
    return double(longest);
}

bool makeFolder(const QString& folder)
{
    QTemporaryDir work;
    const QByteArray audio = tunes::baseTuneAudio(work.path(), 2);
    if (audio.isEmpty())
        return false;
    for (int i = 0; i < kFolderTunes; ++i) {
        const tunes::TuneTags tags = tunes::tuneTags(QStringLiteral("夜明けの歌 %1").arg(i),
            QStringLiteral("歌手 %1").arg(i % 50), QStringLiteral("アルバム %1").arg(i % 200),
            QStringLiteral("J-Pop"), i % 12 + 1, i % 2 ? tunes::TagText::ShiftJis : tunes::TagText::Utf16);
        if (!tunes::writeTaggedTune(
                folder + QStringLiteral("/tune%1.mp3").arg(i, 4, 10, QLatin1Char('0')), audio, tags))
            return false;
    }
    return true;
}

void BM_FolderOf2000TaggedTunes(benchmark::State& state)
{
    ListWorld& w = world();
    const QString folder = w.musicRoot() + QStringLiteral("/folder");
    static const bool made = makeFolder(folder);
    if (!made) {
        state.SkipWithError("could not make the tunes (sox and lame are needed)");
        return;
    }
    w.global().listMode = ListModeFile;
    MediaListBuilder builder(&w.list());
    double block = 0;
    for (auto _ : state) {
        block = qMax(block, maxBlockMs([&] { builder.reloadLibraryView(folder); }));
        benchmark::DoNotOptimize(w.list().topLevelItemCount());
    }
    state.counters["rows"] = w.list().topLevelItemCount();
    state.counters["max_block_ms"] = block;
    QApplication::processEvents();
    w.list().grab().save(benchFolder() + QStringLiteral("/media_list_folder.png"));
}
BENCHMARK(BM_FolderOf2000TaggedTunes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryAllOf10000(benchmark::State& state)
{
    ListWorld& w = world();
    GlobalObj& global = w.global();
    global.libraryKeys.clear();
    global.libraryEntries.clear();
    for (int i = 0; i < kLibraryEntries; ++i) {
        const QString path = w.musicRoot() + QStringLiteral("/lib/folder%1/tune%2.mp3").arg(i / 100).arg(i);
        MediaInfo info;
        info.title = QStringLiteral("題 %1").arg(i);
        info.artist = QStringLiteral("歌手 %1").arg(i % 300);
        info.playTime = 180;
        info.track = i % 12;
        global.libraryKeys << path;
        global.libraryEntries.insert(path, makeLibraryEntry(info, QDateTime::currentDateTime()));
    }
    global.listMode = ListModeLibrary;
    global.libraryMode = LibraryViewAll;
    global.sortColumn = 0;
    global.ascending = 1;
    w.list().setSortIndicator(true);
    double block = 0;
    for (auto _ : state) {
        block = qMax(block, maxBlockMs([&] {
            w.list().fill(global.libraryKeys, QString(), false, &global.libraryEntries);
            w.list().viewport()->repaint();
        }));
    }
    state.counters["rows"] = w.list().topLevelItemCount();
    state.counters["max_block_ms"] = block;
    global.listMode = ListModeFile;
}
BENCHMARK(BM_LibraryAllOf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
