// tlfdump verifying a 50 MB book (five entries of 10 MB with SHA-1 digests, written here by the
// container writer) against `sha1sum` over the same file: both are run as programs on the same
// bytes, after one untimed read that brings the file into the page cache. One run each; the
// counter "ratio" is tlfdump's time over sha1sum's (goal at most 1.2), also printed.
#include "writers/container/ContainerWriter.h"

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

constexpr int kEntries = 5;
constexpr qsizetype kEntryBytes = 10 * 1024 * 1024;

// Bytes that no compressor or cache trick shortens: a 64-bit xorshift stream.
QByteArray noise(std::uint64_t seed, qsizetype size)
{
    QByteArray out(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qsizetype i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (qsizetype b = 0; b < 8 && i + b < size; ++b)
            out[i + b] = char((x >> (8 * b)) & 0xFF);
    }
    return out;
}

bool writeBook(const QString& path)
{
    ContainerPlan plan;
    plan.text1 = "Bench";
    for (int i = 0; i < kEntries; ++i)
        plan.entries.push_back(ContainerEntryPlan { "part" + QByteArray::number(i) + ".dat",
            noise(static_cast<std::uint64_t>(i + 1), kEntryBytes), 0 });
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
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        ours = bench_support::runTimed(tlfdump, { book });
        peer = bench_support::runTimed(sha1sum, { book });
        state.SetIterationTime(ours);
    }
    if (ours < 0 || peer <= 0) {
        state.SkipWithError("tlfdump or sha1sum failed");
        return;
    }
    const double mb = static_cast<double>(QFile(book).size()) / (1024.0 * 1024.0);
    state.counters["tlfdump_MB/s"] = mb / ours;
    state.counters["sha1sum_MB/s"] = mb / peer;
    state.counters["ratio"] = ours / peer;
    std::printf("tlfdump verifying %.1f MB: %.1f ms, sha1sum %.1f ms, ratio %.2f\n", mb, ours * 1e3,
        peer * 1e3, ours / peer);
}

} // namespace

BENCHMARK(BM_TlfdumpVerifyVsSha1sum)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
