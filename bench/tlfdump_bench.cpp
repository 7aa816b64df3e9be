// tlfdump verifying a 50 MB book (five entries of 10 MB with SHA-1 digests, written here by the
// container writer) against `sha1sum` over the same file: both are run as programs on the same
// bytes, after one untimed read that brings the file into the page cache, in turns, kRounds times
// each. Each program is judged by its fastest run, which on a busy machine is the one least
// disturbed by others. The counter "ratio_cpu" is tlfdump's processor time (user and system)
// over sha1sum's, which other work on the machine changes least; "ratio" is the same for wall
// time (goal at most 1.2). Both are also printed.
#include "writers/container/ContainerWriter.h"

#include "support/TimedProcess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kEntries = 5;
constexpr qsizetype kEntryBytes = 10 * 1024 * 1024;
constexpr int kRounds = 9;

// Entry i's bytes start from a state of their own, so that no two entries are alike.
QByteArray entryBytes(std::uint64_t seed)
{
    return bench_support::noise(seed * 0x9E3779B97F4A7C15ull + 1, kEntryBytes);
}

bool writeBook(const QString& path)
{
    ContainerPlan plan;
    plan.text1 = "Bench";
    for (int i = 0; i < kEntries; ++i)
        plan.entries.push_back(ContainerEntryPlan {
            "part" + QByteArray::number(i) + ".dat", entryBytes(static_cast<std::uint64_t>(i + 1)), 0 });
    QString error;
    const QByteArray bytes = buildContainer(plan, &error);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void BM_TlfdumpVerifyVsSha1sum(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("bench.tlf"));
    const QString sha1sum = QStandardPaths::findExecutable(QStringLiteral("sha1sum"));
    if (!dir.isValid() || !writeBook(book) || sha1sum.isEmpty()) {
        state.SkipWithError("cannot write the book or find sha1sum");
        return;
    }
    const QString tlfdump = QStringLiteral(LUMEN_TLFDUMP);
    bench_support::runTimed(sha1sum, { book });
    // The fastest of each program's runs, in wall and in processor time.
    bench_support::ProgramRun ours { 1e9, 1e9 };
    bench_support::ProgramRun peer { 1e9, 1e9 };
    const auto keepFastest = [](bench_support::ProgramRun& fastest, const bench_support::ProgramRun& run) {
        if (run.wallSeconds < 0)
            return false;
        fastest.wallSeconds = std::min(fastest.wallSeconds, run.wallSeconds);
        fastest.processorSeconds = std::min(fastest.processorSeconds, run.processorSeconds);
        return true;
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (!keepFastest(ours, bench_support::runMeasured(tlfdump, { book }))
                || !keepFastest(peer, bench_support::runMeasured(sha1sum, { book }))) {
                state.SkipWithError("tlfdump or sha1sum failed");
                return;
            }
        }
        state.SetIterationTime(ours.wallSeconds);
    }
    const double mb = static_cast<double>(QFile(book).size()) / (1024.0 * 1024.0);
    state.counters["tlfdump_MB/s"] = mb / ours.wallSeconds;
    state.counters["sha1sum_MB/s"] = mb / peer.wallSeconds;
    state.counters["ratio"] = ours.wallSeconds / peer.wallSeconds;
    state.counters["ratio_cpu"] = ours.processorSeconds / std::max(peer.processorSeconds, 1e-3);
    std::printf("tlfdump verifying %.1f MB, fastest of %d runs: %.1f ms (processor %.1f ms), sha1sum %.1f ms "
                "(processor %.1f ms); ratio %.2f, processor time ratio %.2f\n",
        mb, kRounds, ours.wallSeconds * 1e3, ours.processorSeconds * 1e3, peer.wallSeconds * 1e3,
        peer.processorSeconds * 1e3, ours.wallSeconds / peer.wallSeconds,
        ours.processorSeconds / std::max(peer.processorSeconds, 1e-3));
}

} // namespace

BENCHMARK(BM_TlfdumpVerifyVsSha1sum)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
