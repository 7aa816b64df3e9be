// Library limit cost: one pass of LibraryLimit::matches over a generated library of 10,000 tunes
// (the list view tests every library entry each time it fills a library view), with three
// conditions: a tag, the play count and the last play date. Reported as time per entry.
#include "player/core/LibraryLimit.h"
#include "plugins/api/MediaInfo.h"

#include <QHash>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 10000;
constexpr unsigned int kJan1st2000 = 946728000u; // noon UTC

// 10,000 tunes over 100 artists, 500 albums and 8 genres, one in ten with an empty artist; three
// in four have an attribute record, with play counts 0 to 49 and dates spread over 20 years.
struct Library {
    QStringList paths;
    QStringList entries;
    QHash<QString, MusicInfo> records;

    Library()
    {
        const char* const genres[] = { "Pop", "Rock", "Jazz", "Folk", "演歌", "Classical", "Blues", "" };
        for (int i = 0; i < kEntries; ++i) {
            const QString artist = i % 10 == 0 ? QString() : QStringLiteral("Artist %1").arg(i % 100);
            const QString album = QStringLiteral("Album %1").arg(i % 500);
            const QString title = QStringLiteral("曲 %1 of the collection").arg(i);
            paths << QStringLiteral("/home/user/Documents/Music_Files/%1/%2/track%3.mp3")
                         .arg(artist, album)
                         .arg(i);
            entries << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t")
                           .arg(title, artist, album, QString::fromUtf8(genres[i % 8]))
                           .arg(180 + i % 120)
                           .arg(i % 12 + 1)
                           .arg(4294967295u - unsigned(i) * 1000u);
            if (i % 4 != 3) {
                MusicInfo info;
                info.playCount = i % 50;
                info.lastPlayDate = kJan1st2000 + unsigned(i % 7300) * 86400u;
                info.rate = static_cast<unsigned char>(i % 6);
                records.insert(paths.last(), info);
            }
        }
    }
};

Library& library()
{
    static Library built;
    return built;
}

void runLimit(benchmark::State& state, const LibraryLimit& limit)
{
    Library& lib = library();
    const QString unknown = QStringLiteral("Unknown");
    const TuneRecordLookup records = [&lib](const QString& path) -> const MusicInfo* {
        auto it = lib.records.constFind(path);
        return it == lib.records.constEnd() ? nullptr : &it.value();
    };
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (int i = 0; i < kEntries; ++i)
            matched += limit.matches(lib.paths[i], lib.entries[i], records, unknown) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = matched;
    state.counters["per_entry"] = benchmark::Counter(
        double(kEntries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every condition is tested for most tunes: the tag and the count hold for most, so AND goes on.
void BM_LimitAndTagCountDate(benchmark::State& state)
{
    LibraryLimit limit;
    limit.setCondition(0, LimitItemGenre, QStringLiteral("Jazz"), LimitMatchOut);
    limit.setCondition(1, LimitItemPlayCount, QStringLiteral("2"), LimitMatchFormer);
    limit.setCondition(2, LimitItemLastPlay, QStringLiteral("2010/01/01"), LimitMatchAfter);
    runLimit(state, limit);
}

// OR where few tunes hold early: all three conditions are tested for nearly every tune.
void BM_LimitOrArtistCountDate(benchmark::State& state)
{
    LibraryLimit limit;
    limit.setAndOr(true);
    limit.setCondition(0, LimitItemArtist, QStringLiteral("Artist 42"), LimitMatchEqual);
    limit.setCondition(1, LimitItemPlayCount, QStringLiteral("49"), LimitMatchEqual);
    limit.setCondition(2, LimitItemLastPlay, QStringLiteral("2019/12/31"), LimitMatchAfter);
    runLimit(state, limit);
}

BENCHMARK(BM_LimitAndTagCountDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitOrArtistCountDate)->Unit(benchmark::kMillisecond);

} // namespace
