// The MP3 stream over arbitrary file contents, driven as the player drives it: open through a
// reader table, deliver samples, seek, deliver again. The input's first byte chooses the frame
// decoder's kernel set (support/KernelChoice.h) and its last two bytes the seek target (seconds)
// and the frames asked per call, so one target covers every kernel set and the seek paths too;
// the file holds what lies between.
#include "plugins/mp3decoder/Ippmp3PluginData.h"

#include "support/KernelChoice.h"
#include "support/TuneInputFile.h"

#include "plugins/api/DirectFileReader.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const QString& inputPath()
{
    static const QString path = tuneInputPath("mp3stream");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    chooseKernelSet(data[0]);
    const int seekSeconds = int(data[size - 2]) - 8;
    const int framesPerCall = 1 + data[size - 1] * 37;
    const qint64 fileSize = qint64(size) - 3;
    const TuneInputFile input(inputPath(), data + 1, fileSize);
    if (!input.written())
        return 0;
    auto* file = new QFile(inputPath());
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return 0;
    }
    quietDecoderWarnings();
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
