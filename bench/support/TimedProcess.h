// Helpers of the benchmarks that race a program of the system (cp, sha1sum): the input's bytes,
// writing the input file with every write and the close checked, and timing one run of the peer
// program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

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

// Seconds the program took (its output discarded), or a negative value when it failed.
inline double runTimed(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench_support
