// A 50 MB book moved by the library's move (copy into a fresh file, flushed to the medium, renamed
// into place, the source removed) from one folder to another standing for a card, against `cp` of
// the same file spawned in the same run. The book is read once before, so both start from the page
// cache. One run each; the counter "ratio" is the move's time over cp's (goal at most 1.5), also
// printed. The move waits until the book is on the medium before it removes the source, which cp
// never does; "ratio_cp_sync" compares with cp followed by `sync` of the copy, the same guarantee.
#include "reader/ui/library/BookFileOperations.h"
#include "reader/ui/library/BookLibrary.h"

#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include "support/TimedProcess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

constexpr qsizetype kBookBytes = 50 * 1024 * 1024;

void BM_BookMoveVsCp(benchmark::State& state)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bookmove_bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    // Every question answered "Yes", the notices acknowledged.
    platform::setMessageAnswerHook(
        [](platform::MessageKind, const QString&, const QString&) { return true; });

    QTemporaryDir dir;
    const QString internal = dir.filePath(QStringLiteral("internal"));
    const QString card = dir.filePath(QStringLiteral("card"));
    const QString other = dir.filePath(QStringLiteral("other"));
    for (const QString& folder : { internal, card, other })
        QDir().mkpath(folder);
    const QString book = internal + QStringLiteral("/book.TXT");
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    if (!dir.isValid()
        || !bench_support::writeWholeFile(book, bench_support::noise(0x9E3779B97F4A7C15ull, kBookBytes))
        || cp.isEmpty()) {
        state.SkipWithError("cannot write the book or find cp");
        return;
    }
    {
        QFile warm(book);
        if (warm.open(QIODevice::ReadOnly))
            while (!warm.read(1 << 20).isEmpty()) { }
    }

    BookLibrary library;
    PendingMove pending;
    BookFileOperations operations(library, pending, nullptr, {});
    double ours = 0;
    double peer = 0;
    double peerSynced = 0;
    bool moved = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        moved = operations.moveBook(book, QStringLiteral("book"), card + QLatin1Char('/'), true);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peer = bench_support::runTimed(
            cp, { card + QStringLiteral("/book.TXT"), other + QStringLiteral("/book.TXT") });
        peerSynced = bench_support::runTimed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("cp \"$1\" \"$2\" && sync \"$2\""), QStringLiteral("sh"),
                card + QStringLiteral("/book.TXT"), other + QStringLiteral("/synced.TXT") });
        state.SetIterationTime(ours);
    }
    platform::setMessageAnswerHook({});
    if (!moved || QFile::exists(book) || peer <= 0 || peerSynced <= 0) {
        state.SkipWithError("the move or cp failed");
        return;
    }
    const double mb = static_cast<double>(kBookBytes) / (1024.0 * 1024.0);
    state.counters["move_MB/s"] = mb / ours;
    state.counters["cp_MB/s"] = mb / peer;
    state.counters["ratio"] = ours / peer;
    state.counters["ratio_cp_sync"] = ours / peerSynced;
    std::printf("moving a %.0f MB book: %.1f ms, cp %.1f ms, ratio %.2f; cp and sync %.1f ms, ratio %.2f\n",
        mb, ours * 1e3, peer * 1e3, ours / peer, peerSynced * 1e3, ours / peerSynced);
}

} // namespace

BENCHMARK(BM_BookMoveVsCp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
