// The MP3 stream over arbitrary file contents, driven as the player drives it: open through a
// reader table, deliver samples, seek, deliver again. The input's first byte chooses the frame
// decoder's kernel set (support/KernelChoice.h) and its last two bytes the seek target (seconds)
// and the frames asked per call, so one target covers every kernel set and the seek paths too;
// the file holds what lies between.
#include "plugins/mp3decoder/Ippmp3PluginData.h"

#include "support/KernelChoice.h"

#include "plugins/api/DirectFileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const QString& inputPath()
{
    static const QString path = QDir::temp().filePath(
        QStringLiteral("mp3stream_fuzz_%1.mp3").arg(QCoreApplication::applicationPid()));
    return path;
}

// The input's file is removed after every input, whatever the outcome.
struct RemoveInputFile {
    ~RemoveInputFile() { QFile::remove(inputPath()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    chooseKernelSet(data[0]);
    const int seekSeconds = int(data[size - 2]) - 8;
    const int framesPerCall = 1 + data[size - 1] * 37;
    const qint64 fileSize = qint64(size) - 3;
    const RemoveInputFile removeInputFile;
    {
        QFile out(inputPath());
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char*>(data + 1), fileSize) != fileSize)
            return 0;
    }
    auto* file = new QFile(inputPath());
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return 0;
    }
    // Damage reports are what almost every input earns: printing them would only slow the run.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tunedeck.mp3.warning=false"));
        return true;
    }();
    (void)quiet;
    static Ippmp3PluginData stream;
    if (stream.open(file, false, directFileReader())) {
        std::vector<short> pcm(size_t(2 * framesPerCall));
        long got = 0;
        for (int calls = 0; calls < 64 && !stream.add(pcm.data(), framesPerCall, got); ++calls) { }
        stream.setCurTime(seekSeconds);
        for (int calls = 0; calls < 64 && !stream.add(pcm.data(), framesPerCall, got); ++calls) { }
        (void)stream.getCurTime();
        stream.close();
    }
    return 0;
}
