// MP3 fixtures made at test time: sox synthesises the signal, lame encodes it, into a temporary
// folder of the test program. Also small readers of what lame wrote (frame starts, the VBR
// header) so that tests can state the byte positions they expect, and a FileReaderCallback table
// over a file that records what the decoder asks of it.
#pragma once

#include "platform/ByteOrder.h"
#include "plugins/api/FileReaderCallback.h"
#include "tests/support/tunes/ToolRun.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mp3test {

using tunes::spawnAndWait;
using tunes::toolsAvailable;

inline QTemporaryDir& fixtureDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs a tool to its end (tunes::runTool); a failure fails the test.
inline bool run(const QString& program, const QStringList& arguments, const QString& stdoutPath = QString())
{
    if (!tunes::runTool(program, arguments, stdoutPath)) {
        ADD_FAILURE() << program.toStdString() << " failed";
        return false;
    }
    return true;
}

// Encodes `synth` (sox arguments after "-n -r RATE -c CHANNELS -b 16 out.wav") with `lameArgs`
// into NAME.mp3 once per test program; returns its path, empty on failure.
inline QString encode(
    const QString& name, int rate, int channels, const QStringList& synth, const QStringList& lameArgs)
{
    const QString mp3 = fixtureDir().filePath(name + ".mp3");
    if (QFile::exists(mp3))
        return mp3;
    const QString wav = fixtureDir().filePath(name + ".wav");
    if (!run("sox",
            QStringList {
                "-R", "-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16", wav }
                + synth))
        return QString();
    if (!run("lame", QStringList { "--quiet" } + lameArgs + QStringList { wav, mp3 }))
        return QString();
    return mp3;
}

// 10 s of stereo at 44.1 kHz: tones, then noise, so a VBR encoding varies its rate.
inline QStringList mixedSignal(int seconds = 5)
{
    const QString s = QString::number(seconds);
    return { "synth", s, "sine", "300", "sine", "500", ":", "synth", s, "whitenoise", "vol", "0.5" };
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

// Starts of the Layer III frames of a file that holds nothing but frames from `start` on.
inline std::vector<qint64> frameStarts(const QByteArray& file, qint64 start)
{
    static const int mpeg1[15] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static const int lsf[15] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static const int hz[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };
    std::vector<qint64> starts;
    qint64 p = start;
    while (p + 4 <= file.size()) {
        const uchar b1 = uchar(file[p + 1]), b2 = uchar(file[p + 2]);
        if (uchar(file[p]) != 0xff || (b1 & 0xe0) != 0xe0)
            break;
        const int version = (b1 >> 3) & 1;
        const int rateIndex = b2 >> 4, freqIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
        if (rateIndex == 0 || rateIndex == 15 || freqIndex == 3)
            break;
        const int kbps = version ? mpeg1[rateIndex] : lsf[rateIndex];
        starts.push_back(p);
        p += (version ? 144000 : 72000) * kbps / hz[version][freqIndex] + padding;
    }
    return starts;
}

struct VbrHeader {
    bool found = false;
    quint32 flags = 0, frames = 0, bytes = 0;
    unsigned char toc[100] = {};
    int offset = -1; // of "Xing"/"Info" in the file
};

inline VbrHeader findVbrHeader(const QByteArray& file, qint64 frameStart)
{
    VbrHeader h;
    const QByteArray first = file.mid(frameStart, 200);
    int at = first.indexOf("Xing");
    if (at < 0)
        at = first.indexOf("Info");
    if (at < 0)
        return h;
    // A big-endian field; 0 past the bytes taken.
    auto be32 = [&](int i) -> quint32 {
        if (i < 0 || i > first.size() - 4)
            return 0;
        return platform::readBe32(reinterpret_cast<const std::uint8_t*>(first.constData()) + i);
    };
    h.found = true;
    h.offset = int(frameStart) + at;
    h.flags = be32(at + 4);
    int p = at + 8;
    if (h.flags & 1) {
        h.frames = be32(p);
        p += 4;
    }
    if (h.flags & 2) {
        h.bytes = be32(p);
        p += 4;
    }
    if (h.flags & 4)
        std::copy_n(reinterpret_cast<const unsigned char*>(first.constData()) + p, 100, h.toc);
    return h;
}

// A FileReaderCallback over the file the decoder hands to start(): reads of at most
// `chunkBytes`, every seek recorded. One per process, as the table holds plain functions.
struct RecordingReader {
    QFile* file = nullptr;
    int chunkBytes = 1 << 20;
    int starts = 0, stops = 0;
    qint64 startPosition = -1;
    std::vector<long> seeks;

    static RecordingReader& instance()
    {
        static RecordingReader r;
        return r;
    }
    static const FileReaderCallback* table()
    {
        static const FileReaderCallback t = {
            [](QFile* f) {
                auto& r = instance();
                r.file = f;
                ++r.starts;
                r.startPosition = f->pos();
                return true;
            },
            [] {
                auto& r = instance();
                r.file = nullptr;
                ++r.stops;
            },
            [](char* buffer, unsigned int length) {
                auto& r = instance();
                if (!r.file)
                    return 0;
                const qint64 n = r.file->read(buffer, std::min<qint64>(length, r.chunkBytes));
                return n > 0 ? int(n) : 0;
            },
            [] { return !instance().file || instance().file->atEnd(); },
            [](long position) {
                auto& r = instance();
                r.seeks.push_back(position);
                return r.file && r.file->seek(position);
            },
        };
        return &t;
    }
    void reset(int chunk = 1 << 20)
    {
        *this = RecordingReader();
        chunkBytes = chunk;
    }
};

} // namespace mp3test
