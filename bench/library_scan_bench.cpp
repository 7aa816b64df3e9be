// The music library scan. First scan: 2,000 tagged MP3 tunes (Japanese titles, made at start with
// Debian's sox and lame) read into an empty library through the build's MP3 decoder plug-in, and,
// in the same run, the same tags and lengths read by TagLib (Debian libtag1-dev) over the same
// files; the counter "ratio" is our time over TagLib's. Unchanged rescan: 10,000 library entries
// whose files have not changed since the library was written; "decoder_calls" counts the tunes
// whose tags were read again (it must stay 0).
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
#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <chrono>
#include <cstdio>
#include <memory>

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
        gGlobal = &global_;
        setLibraryServices(&services_);
        QDir().mkpath(playerDataDir());
    }
    ~ScanWorld()
    {
        setLibraryServices(nullptr);
        gGlobal = nullptr;
    }

    QString musicRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }
    GlobalObj& global() { return global_; }

    LibraryScanReport rescan()
    {
        LibraryScanReport report;
        rescanLibrary(libraryFilePath(), global_.libraryKeys, global_.libraryEntries, &report);
        return report;
    }

    void clearLibrary() { ::clearLibrary(libraryFilePath(), global_.libraryKeys, global_.libraryEntries); }

private:
    QTemporaryDir home_;
    GlobalObj global_;
    MusicLibraryServices services_;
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

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the library keeps of each tune, read by TagLib: the walk, then the four texts, the track
// and the length of every MP3 file.
long readWithTagLib(const QString& root)
{
    long total = 0;
    QDirIterator it(root, { QStringLiteral("*.mp3") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        TagLib::MPEG::File file(path.constData(), true, TagLib::AudioProperties::Average);
        if (!file.isValid() || !file.tag() || !file.audioProperties())
            continue;
        const TagLib::Tag* tag = file.tag();
        total += long(tag->title().size() + tag->artist().size() + tag->album().size() + tag->genre().size())
            + long(tag->track()) + file.audioProperties()->lengthInSeconds();
    }
    return total;
}

void BM_FirstScan2000VsTagLib(benchmark::State& state)
{
    ScanWorld& w = world();
    static const QStringList paths = makeTaggedTunes(w.musicRoot());
    if (paths.size() != kFirstScanTunes) {
        state.SkipWithError("could not make the tunes (sox and lame are needed)");
        return;
    }
    double ours = 0;
    double taglib = 0;
    long read = 0;
    for (auto _ : state) {
        w.clearLibrary();
        auto start = std::chrono::steady_clock::now();
        const LibraryScanReport report = w.rescan();
        ours += secondsSince(start);
        read = long(report.tagsRead.size());
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWithTagLib(w.musicRoot()));
        taglib += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["tunes_read"] = double(read);
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["taglib_ms"] = taglib / n * 1e3;
    state.counters["ratio"] = taglib > 0 ? ours / taglib : 0;
    std::printf("first scan of %ld tunes: ours %.1f ms, TagLib %.1f ms, ratio %.2f\n", read, ours / n * 1e3,
        taglib / n * 1e3, taglib > 0 ? ours / taglib : 0.0);
    QDir(w.musicRoot() + QStringLiteral("/first")).removeRecursively();
    w.clearLibrary();
}
BENCHMARK(BM_FirstScan2000VsTagLib)->Unit(benchmark::kMillisecond)->Iterations(3);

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
