// Helpers of the benchmarks that race a program of the system (cp, sha1sum): the input's bytes,
// writing the input file with every write and the close checked, and timing one run of the peer
// program, in wall time and in the processor time it used.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>

namespace bench_support {

// Bytes that no compressor or cache trick shortens: a 64-bit xorshift stream from the state given
// (not zero), each state's eight bytes low first.
inline QByteArray noise(std::uint64_t state, qsizetype size)
{
    QByteArray out(size, '\0');
    std::uint64_t x = state;
    for (qsizetype i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (qsizetype b = 0; b < 8 && i + b < size; ++b)
            out[i + b] = char((x >> (8 * b)) & 0xFF);
    }
    return out;
}

inline bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// One run of a program: the seconds it took and the processor seconds (user and system) it
// used; both negative when it failed.
struct ProgramRun {
    double wallSeconds = -1;
    double processorSeconds = -1;
};

// The user and system time of every child this process has waited for, in seconds.
inline double childrenProcessorSeconds()
{
    rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the program (its output discarded). Its processor time is the growth of the children's
// time over the run, so the caller runs no other child meanwhile.
inline ProgramRun runMeasured(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const double processorBefore = childrenProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    ProgramRun run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.processorSeconds = childrenProcessorSeconds() - processorBefore;
    return run;
}

// Seconds the program took (its output discarded), or a negative value when it failed.
inline double runTimed(const QString& program, const QStringList& args)
{
    return runMeasured(program, args).wallSeconds;
}

} // namespace bench_support
