// The decoder's information query over arbitrary file contents, as the library scan runs it on
// every tune: the tags, the play time and the codec fields, read through the query's block cache,
// must be what the same readers take from a plain QFile (a difference aborts). The input's first
// byte chooses the frame decoder's kernel set (support/KernelChoice.h); the rest is the file.
#include "plugins/mp3decoder/IppMp3Decoder.h"
#include "plugins/mp3decoder/Ippmp3PluginData.h"

#include "support/KernelChoice.h"
#include "support/TuneInputFile.h"

#include "plugins/api/MediaInfo.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString& inputPath()
{
    static const QString path = tuneInputPath("mp3info");
    return path;
}

struct Answer {
    bool ok = false;
    MediaInfo info;
    CodecInfo codec;
};

MediaInfo freshInfo()
{
    MediaInfo info;
    info.fileInfo = QFileInfo(inputPath());
    return info;
}

// What the query gave before it read through blocks: both tags and then the stream over QFile,
// its ring refilled whole.
Answer plainRead(IppMp3Decoder& decoder)
{
    Answer answer;
    answer.info = freshInfo();
    QFile tags(inputPath());
    if (!tags.open(QIODevice::ReadOnly))
        return answer;
    decoder.getID3v2Tag(&tags, answer.info);
    decoder.getID3Tag(&tags, answer.info);
    auto* file = new QFile(inputPath());
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return answer;
    }
    static Ippmp3PluginData stream;
    answer.ok = stream.open(file, false, nullptr, inputPath());
    if (answer.ok) {
        answer.info.playTime = stream.getPlayTime();
        answer.codec.channels = stream.getChannel();
        answer.codec.bitRate = stream.getBitRate();
        answer.codec.frequency = stream.getFrequency();
        answer.codec.bitsPerSample = stream.getBitsperSample();
        answer.codec.format = stream.getFormat();
        answer.codec.display = stream.getDisplayInfo();
    }
    stream.close();
    return answer;
}

bool sameTags(const MediaInfo& a, const MediaInfo& b)
{
    return a.title == b.title && a.artist == b.artist && a.album == b.album && a.genre == b.genre
        && a.track == b.track && a.playTime == b.playTime;
}

bool sameCodec(const CodecInfo& a, const CodecInfo& b)
{
    return a.channels == b.channels && a.bitRate == b.bitRate && a.frequency == b.frequency
        && a.bitsPerSample == b.bitsPerSample && a.format == b.format && a.display == b.display;
}

[[noreturn]] void differ(const char* what)
{
    std::fprintf(stderr, "mp3info: the block-cached query differs from the plain read: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    chooseKernelSet(data[0]);
    const qint64 fileSize = qint64(size) - 1;
    const TuneInputFile input(inputPath(), data + 1, fileSize);
    if (!input.written())
        return 0;
    quietDecoderWarnings();
    static IppMp3Decoder decoder;
    const Answer plain = plainRead(decoder);

    Answer tagsOnly;
    tagsOnly.info = freshInfo();
    tagsOnly.ok = decoder.getMediaInformation(tagsOnly.info);
    Answer withCodec;
    withCodec.info = freshInfo();
    withCodec.ok = decoder.getCodecInformation(withCodec.info, withCodec.codec);

    if (tagsOnly.ok != plain.ok || withCodec.ok != plain.ok)
        differ("whether the file is a tune");
    if (!sameTags(tagsOnly.info, plain.info) || !sameTags(withCodec.info, plain.info))
        differ("the tags or the play time");
    if (plain.ok && !sameCodec(withCodec.codec, plain.codec))
        differ("the codec fields");
    return 0;
}
