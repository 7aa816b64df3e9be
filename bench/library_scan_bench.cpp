// The music library scan. First scan: 2,000 tagged MP3 tunes (Japanese titles, made at start with
// Debian's sox and lame) read into an empty library through the build's MP3 decoder plug-in, and,
// in the same run, the same files walked and read by TagLib (Debian libtag1-dev: FileRef with fast
// audio properties, the texts, the track and the length of each); the counter "ratio" is the
// median of our scans over the median of TagLib's (goal: at most 1), "cpu_ratio" the same for the
// thread's processor time, which a loaded machine disturbs less. The two alternate, each going
// first every other time, over a warm page cache. Our scan ends by saving the library file, which
// waits for the disk twice (the file's and the folder's sync): "save_ms" times one more save of
// the same library after each scan, to show how much of our wall time that wait is. "tag_mismatches" counts
// the UTF-16-tagged tunes whose library entry does not carry what TagLib reads (it must stay 0; Shift_JIS
// texts, which TagLib takes for Latin-1, are left out). Without TagLib only our scan is timed. Unchanged
// rescan: 10,000 library entries whose files have not changed since the library was written; "decoder_calls"
// counts the tunes whose tags were read again (it must stay 0).
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryScan.h"
#include "player/library/MusicLibraryServices.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/tunes/TaggedTunes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#if LUMEN_BENCH_TAGLIB
#include <taglib/fileref.h>
#include <taglib/tag.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kFirstScanTunes = 2000;
constexpr int kRescanEntries = 10000;

QString pluginFolder()
{
    // The benchmark lives in <build>/bench, the plug-in in <build>/bin/plugins/music.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/../bin/plugins/music");
}

// A home folder of its own with the internal source only, the player state and the library
// services, for the life of the process.
class ScanWorld {
public:
    ScanWorld()
    {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("PLATFORM_SD_CARD", QByteArray());
        qputenv("PLATFORM_CF_CARD", QByteArray());
        global_.useInternalDir = true;
        global_.useWmpDir = global_.useCF = global_.useSD = global_.useOther = false;
        global_.setPluginManager(std::make_unique<PluginManager>(pluginFolder()));
        setLibraryServices(&services_);
        QDir().mkpath(playerDataDir());
    }
    ~ScanWorld() { setLibraryServices(nullptr); }

    QString musicRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }
    GlobalObj& global() { return global_; }

    LibraryScanReport rescan()
    {
        LibraryScanReport report;
        rescanLibrary(global_, libraryFilePath(), global_.libraryKeys, global_.libraryEntries, &report);
        return report;
    }

    void clearLibrary() { ::clearLibrary(libraryFilePath(), global_.libraryKeys, global_.libraryEntries); }

private:
    QTemporaryDir home_;
    GlobalObj global_;
    MusicLibraryServices services_ { global_ };
};

ScanWorld& world()
{
    static ScanWorld instance;
    return instance;
}

// 2,000 tunes of 3 s in 40 folders, every tag filled, half in UTF-16 and half in Shift_JIS bytes.
QStringList makeTaggedTunes(const QString& root)
{
    QTemporaryDir work;
    const QByteArray audio = tunes::baseTuneAudio(work.path(), 3);
    QStringList paths;
    if (audio.isEmpty())
        return paths;
    for (int i = 0; i < kFirstScanTunes; ++i) {
        const tunes::TuneTags tags = tunes::tuneTags(QStringLiteral("曲の題 %1").arg(i),
            QStringLiteral("歌手 %1").arg(i % 50), QStringLiteral("アルバム %1").arg(i % 200),
            QStringLiteral("J-Pop"), i % 12 + 1, i % 2 ? tunes::TagText::ShiftJis : tunes::TagText::Utf16);
        const QString path = root + QStringLiteral("/first/artist%1/tune%2.mp3").arg(i % 40).arg(i);
        if (!tunes::writeTaggedTune(path, audio, tags))
            return {};
        paths << path;
    }
    return paths;
}

// Wall-clock and thread processor seconds of one call.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Timing timed(const std::function<void()>& run)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    run();
    return { std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
        threadCpuSeconds() - cpuStart };
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

#if LUMEN_BENCH_TAGLIB
// What the library keeps of a tune, as TagLib reads it.
struct PeerTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    int track = 0;
    int seconds = 0;
};

QString qt(const TagLib::String& text)
{
    return QString::fromStdWString(text.toWString());
}

// The walk, then the four texts, the track and the length of every MP3 file, as the library
// keeps them; `onTune` sees them outside the timing only.
long readWithTagLib(
    const QString& root, const std::function<void(const QString&, const PeerTags&)>& onTune = {})
{
    long total = 0;
    QDirIterator it(root, { QStringLiteral("*.mp3") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const TagLib::FileRef file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Fast);
        if (file.isNull() || !file.tag() || !file.audioProperties())
            continue;
        const TagLib::Tag* tag = file.tag();
        total += long(tag->title().size() + tag->artist().size() + tag->album().size() + tag->genre().size())
            + long(tag->track()) + file.audioProperties()->lengthInSeconds();
        if (onTune) {
            onTune(path,
                { qt(tag->title()), qt(tag->artist()), qt(tag->album()), qt(tag->genre()), int(tag->track()),
                    file.audioProperties()->lengthInSeconds() });
        }
    }
    return total;
}

// The UTF-16-tagged tunes (even numbers) whose entry differs from what TagLib reads.
int tagMismatches(ScanWorld& w)
{
    int mismatches = 0;
    readWithTagLib(w.musicRoot(), [&](const QString& path, const PeerTags& peer) {
        if (QFileInfo(path).completeBaseName().mid(4).toInt() % 2 != 0)
            return;
        MediaInfo ours;
        parseLibraryEntry(w.global().libraryEntries.value(path), ours);
        if (ours.title != peer.title || ours.artist != peer.artist || ours.album != peer.album
            || ours.genre != peer.genre || ours.track != peer.track || ours.playTime != peer.seconds) {
            if (mismatches++ == 0) {
                std::printf("first difference, %s: ours %s|%s|%s|%s|%d|%d, TagLib %s|%s|%s|%s|%d|%d\n",
                    qPrintable(path), qPrintable(ours.title), qPrintable(ours.artist), qPrintable(ours.album),
                    qPrintable(ours.genre), ours.track, ours.playTime, qPrintable(peer.title),
                    qPrintable(peer.artist), qPrintable(peer.album), qPrintable(peer.genre), peer.track,
                    peer.seconds);
            }
        }
    });
    return mismatches;
}
#endif

void BM_FirstScan2000VsTagLib(benchmark::State& state)
{
    ScanWorld& w = world();
    static const QStringList paths = makeTaggedTunes(w.musicRoot());
    if (paths.size() != kFirstScanTunes) {
        state.SkipWithError("could not make the tunes (sox and lame are needed)");
        return;
    }
    std::vector<double> oursWall, oursCpu, peerWall, peerCpu, saveWall;
    long read = 0;
    int round = 0;
    for (auto _ : state) {
        const auto ours = [&] {
            w.clearLibrary();
            const Timing t = timed([&] { read = long(w.rescan().tagsRead.size()); });
            oursWall.push_back(t.wall);
            oursCpu.push_back(t.cpu);
            saveWall.push_back(timed([&] {
                saveLibrary(libraryFilePath(), w.global().libraryKeys, w.global().libraryEntries);
            }).wall);
        };
#if LUMEN_BENCH_TAGLIB
        const auto peer = [&] {
            const Timing t = timed([&] { benchmark::DoNotOptimize(readWithTagLib(w.musicRoot())); });
            peerWall.push_back(t.wall);
            peerCpu.push_back(t.cpu);
        };
        if (round++ % 2 == 0) {
            ours();
            peer();
        } else {
            peer();
            ours();
        }
#else
        ours();
        ++round;
#endif
    }
    const double oursMs = median(oursWall) * 1e3;
    const double saveMs = median(saveWall) * 1e3;
    state.counters["tunes_read"] = double(read);
    state.counters["ours_ms"] = oursMs;
    state.counters["save_ms"] = saveMs;
#if LUMEN_BENCH_TAGLIB
    const double peerMs = median(peerWall) * 1e3;
    const double ratio = peerMs > 0 ? oursMs / peerMs : 0;
    const double cpuRatio = median(peerCpu) > 0 ? median(oursCpu) / median(peerCpu) : 0;
    const int mismatches = tagMismatches(w);
    state.counters["taglib_ms"] = peerMs;
    state.counters["ratio"] = ratio;
    state.counters["cpu_ratio"] = cpuRatio;
    state.counters["tag_mismatches"] = mismatches;
    std::printf(
        "first scan of %ld tunes (median of %d): ours %.1f ms (a save of the library file alone: %.1f "
        "ms), TagLib %.1f ms, ratio %.2f (processor time %.1f ms against %.1f ms, ratio %.2f); %d tag "
        "mismatches\n",
        read, round, oursMs, saveMs, peerMs, ratio, median(oursCpu) * 1e3, median(peerCpu) * 1e3, cpuRatio,
        mismatches);
#else
    std::printf(
        "first scan of %ld tunes (median of %d): ours %.1f ms (a save of the library file alone: %.1f "
        "ms); TagLib is not there to compare\n",
        read, round, oursMs, saveMs);
#endif
    QDir(w.musicRoot() + QStringLiteral("/first")).removeRecursively();
    w.clearLibrary();
}
BENCHMARK(BM_FirstScan2000VsTagLib)->Unit(benchmark::kMillisecond)->Iterations(15);

// 10,000 empty files with the extension the decoder claims, in 100 folders, and a library file
// whose entries carry their current stamps, as a finished scan leaves it.
bool makeScannedLibrary(ScanWorld& w)
{
    GlobalObj& global = w.global();
    global.libraryKeys.clear();
    global.libraryEntries.clear();
    for (int i = 0; i < kRescanEntries; ++i) {
        const QString path = w.musicRoot() + QStringLiteral("/again/folder%1/tune%2.mp3").arg(i / 100).arg(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
        MediaInfo info;
        info.title = QStringLiteral("題 %1").arg(i);
        info.artist = QStringLiteral("歌手");
        info.playTime = 180;
        info.track = i % 12;
        global.libraryKeys << path;
        global.libraryEntries.insert(path, makeLibraryEntry(info, QFileInfo(path).lastModified()));
    }
    return saveLibrary(libraryFilePath(), global.libraryKeys, global.libraryEntries);
}

void BM_UnchangedRescan10000(benchmark::State& state)
{
    ScanWorld& w = world();
    if (!makeScannedLibrary(w)) {
        state.SkipWithError("could not make the library");
        return;
    }
    long decoderCalls = 0;
    long entries = 0;
    for (auto _ : state) {
        const LibraryScanReport report = w.rescan();
        decoderCalls += long(report.tagsRead.size());
        entries = long(w.global().libraryKeys.size());
    }
    state.counters["entries"] = double(entries);
    state.counters["decoder_calls"] = double(decoderCalls);
}
BENCHMARK(BM_UnchangedRescan10000)->Unit(benchmark::kMillisecond);

} // namespace
