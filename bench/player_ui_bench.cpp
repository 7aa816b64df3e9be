// Time to a filled media list through the browser (MediaSelector), offscreen with the browser
// shown at the device size and the application raised: opening a folder of 2,000 tagged MP3 tunes
// (Japanese titles, made at start with Debian's sox and lame; their tags read through the build's
// MP3 decoder plug-in), and choosing the "Library All" view of a 10,000-entry library read from
// its file, with the Play Count column shown. "max_block_ms" is the longest time the event loop
// went without a turn during the fill (a 0 ms timer measures it); each benchmark prints it, and
// the window must never block for a second. The folder's list is saved as media_list_folder.png
// beside the benchmark, to be looked at.
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/tunes/TaggedTunes.h"
#include "support/WidgetBenchMain.h"

#include <QApplication>
#include <QComboBox>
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
        setLibraryServices(&services_);
        QDir().mkpath(playerDataDir());
        global_.currentDir = musicRoot();
        QDir().mkpath(musicRoot());
        browser_ = std::make_unique<MediaSelector>(global_);
        global_.mediaSelector = browser_.get();
        browser_->setPlayCommand([](int, int) {});
        browser_->resize(480, 640);
        browser_->show();
    }
    ~ListWorld()
    {
        global_.mediaSelector = nullptr;
        browser_.reset();
        setLibraryServices(nullptr);
    }
    QString musicRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }
    GlobalObj& global() { return global_; }
    MediaSelector& browser() { return *browser_; }
    MediaListView& list() { return *browser_->list(); }

private:
    QTemporaryDir home_;
    GlobalObj global_;
    MusicLibraryServices services_ { global_ };
    std::unique_ptr<MediaSelector> browser_;
};

// Made by the first benchmark, torn down by main (the application is kept to the end).
std::unique_ptr<ListWorld> theWorld;

ListWorld& world()
{
    static int argc = 1;
    static char name[] = "player_ui_bench";
    static char* argv[] = { name, nullptr };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    [[maybe_unused]] static QApplication* app = new QApplication(argc, argv);
    if (!theWorld)
        theWorld = std::make_unique<ListWorld>();
    return *theWorld;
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

// The row of the list whose file has this path, or null.
MediaListItem* rowOfPath(MediaListView& list, const QString& path)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.mediaItem(i)->filePath() == path)
            return list.mediaItem(i);
    }
    return nullptr;
}

void report(const char* what, int rows, double block)
{
    std::printf("%s: %d rows, longest event-loop block %.0f ms%s\n", what, rows, block,
        block > 1000 ? " (over one second)" : "");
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
    w.global().currentDir = w.musicRoot();
    w.browser().setListMode(ListModeFile);
    double block = 0;
    for (auto _ : state) {
        // Back in the music folder, whose one row is the tune folder; the click on it is timed.
        state.PauseTiming();
        if (w.global().currentDir != w.musicRoot())
            w.browser().goUp();
        MediaListItem* row = rowOfPath(w.list(), folder);
        state.ResumeTiming();
        if (!row) {
            state.SkipWithError("the tune folder's row is missing");
            return;
        }
        block = qMax(block, maxBlockMs([&] { w.browser().slotFileClicked(row); }));
        benchmark::DoNotOptimize(w.list().topLevelItemCount());
    }
    state.counters["rows"] = w.list().topLevelItemCount();
    state.counters["max_block_ms"] = block;
    report("folder of 2,000 tagged tunes", w.list().topLevelItemCount(), block);
    QApplication::processEvents();
    w.browser().grab().save(benchFolder() + QStringLiteral("/media_list_folder.png"));
}
BENCHMARK(BM_FolderOf2000TaggedTunes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryAllOf10000(benchmark::State& state)
{
    ListWorld& w = world();
    GlobalObj& global = w.global();
    // The library file the browser reads on its first need.
    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    for (int i = 0; i < kLibraryEntries; ++i) {
        const QString path = w.musicRoot() + QStringLiteral("/lib/folder%1/tune%2.mp3").arg(i / 100).arg(i);
        MediaInfo info;
        info.title = QStringLiteral("題 %1").arg(i);
        info.artist = QStringLiteral("歌手 %1").arg(i % 300);
        info.playTime = 180;
        info.track = i % 12;
        keys << path;
        entries.insert(path, makeLibraryEntry(info, QDateTime::currentDateTime()));
    }
    if (!saveLibrary(libraryFilePath(), keys, entries)) {
        state.SkipWithError("could not write the library file");
        return;
    }
    global.libraryKeys.clear();
    global.libraryEntries.clear();
    global.libraryMode = LibraryViewLibrary;
    global.currentLibrary.clear();
    global.sortColumn = 0;
    global.ascending = 1;
    global.listMode = ListModeLibrary;
    // The first showing reads the file: the view list of the library.
    w.browser().setListMode(ListModeLibrary);
    double block = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.browser().comboSelected(0); // the view list
        state.ResumeTiming();
        // The combo box's "Library All".
        block = qMax(block, maxBlockMs([&] {
            w.browser().comboSelected(LibraryViewAll);
            w.list().viewport()->repaint();
        }));
    }
    const int rows = w.list().topLevelItemCount();
    state.counters["rows"] = rows;
    state.counters["max_block_ms"] = block;
    report("library of 10,000 entries, Library All", rows, block);
    if (rows != kLibraryEntries)
        state.SkipWithError("the list does not show the whole library");
    global.listMode = ListModeFile;
}
BENCHMARK(BM_LibraryAllOf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runThenTearDown(argc, argv, [] { theWorld.reset(); });
}
