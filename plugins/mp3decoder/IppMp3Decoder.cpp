/*
 * Adapts the plug-in's decoder interface to two MP3 streams. Playback calls go straight to one
 * stream, which keeps position and end-of-data state between them. A query opens its own file,
 * reads the tags, lets the other stream decode up to the first playable frame, copies the results
 * out and closes it again. Opening a tune must come before reading samples, since a closed stream
 * delivers none.
 */
#include "IppMp3Decoder.h"

#include "BlockCachedFile.h"
#include "Id3Tags.h"
#include "Ippmp3PluginData.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/NativePath.h"

#include <QFile>

#include <algorithm>

IppMp3Decoder::IppMp3Decoder()
    : m_playback(std::make_unique<Ippmp3PluginData>())
    , m_information(std::make_unique<Ippmp3PluginData>())
{
}

IppMp3Decoder::~IppMp3Decoder()
{
    m_playback->close();
    m_information->close();
}

const char* IppMp3Decoder::pluginName()
{
    return "IppMp3Decoder";
}

double IppMp3Decoder::pluginVersion()
{
    return 1.0;
}

QString IppMp3Decoder::getSupportedExt()
{
    return QStringLiteral("mp3");
}

bool IppMp3Decoder::getMediaInformation(MediaInfo& info)
{
    return queryInformation(info, nullptr);
}

bool IppMp3Decoder::getCodecInformation(MediaInfo& info, CodecInfo& codec)
{
    return queryInformation(info, &codec);
}

bool IppMp3Decoder::queryInformation(MediaInfo& info, CodecInfo* codec)
{
    const QString path = info.fileInfo.filePath();
    auto file = std::make_unique<QFile>(path);
    QString why;
    if (!nativepath::openRegularFile(*file, &why)) {
        qCWarning(lcMp3Stream, "%s: %s", qUtf8Printable(path), qUtf8Printable(why));
        return false;
    }
    // The tags and the first frames are read through a few cached blocks: a library scan asks
    // this of every tune, and QFile would read 16 KiB again after each seek between them.
    auto cached = std::make_unique<BlockCachedFile>(std::move(file));
    if (!cached->open(QIODevice::ReadOnly)) {
        qCWarning(lcMp3Stream, "%s: %s", qUtf8Printable(path), qUtf8Printable(cached->errorString()));
        return false;
    }
    // Neither result is checked, because a tune without tags is still valid. Moving the file
    // position here does no harm: the stream seeks to its audio start when it opens.
    getID3v2Tag(cached.get(), info);
    getID3Tag(cached.get(), info);
    // The stream owns the file from here on and deletes it when it closes.
    if (!m_information->open(cached.release(), codec == nullptr, nullptr, path))
        return false;
    // Everything is copied before the close below, which resets play time, rates and texts.
    info.playTime = m_information->getPlayTime();
    if (codec) {
        codec->channels = m_information->getChannel();
        codec->bitRate = m_information->getBitRate();
        codec->frequency = m_information->getFrequency();
        codec->bitsPerSample = m_information->getBitsperSample();
        codec->format = m_information->getFormat();
        codec->display = m_information->getDisplayInfo();
    }
    m_information->close();
    return true;
}

bool IppMp3Decoder::getID3v2Tag(QIODevice* file, MediaInfo& info)
{
    // Borrowing the playback stream does not disturb a playing tune: textCodec() touches only a
    // codec shared by the whole process. Passing a callback leaves the lookup until the tag reader
    // asks for it.
    const Ippmp3PluginData* stream = m_playback.get();
    return file
        && id3::readID3v2Tag(
            *file, [stream] { return stream->textCodec(); }, info);
}

bool IppMp3Decoder::getID3Tag(QIODevice* file, MediaInfo& info)
{
    const Ippmp3PluginData* stream = m_playback.get();
    return !file
        || id3::readID3v1Tag(
            *file, [stream] { return stream->textCodec(); }, info);
}

bool IppMp3Decoder::open(const QString& path, const FileReaderCallback* reader)
{
    // The stream closes its previous tune before it checks the new path, so a refused file also
    // ends the old one.
    return m_playback->open(path, reader);
}

void IppMp3Decoder::close()
{
    m_playback->close();
}

bool IppMp3Decoder::isOpen()
{
    return m_playback->isOpen();
}

long IppMp3Decoder::getCurTime()
{
    return m_playback->getCurTime();
}

void IppMp3Decoder::setCurTime(long seconds)
{
    m_playback->setCurTime(seconds);
}

bool IppMp3Decoder::readSamples(short* buffer, long frames, long& got)
{
    // The limit applies before the narrowing to int and keeps two samples per frame in range: 2 x
    // 0x3fffffff = 2147483646. add() returns the end-of-data flag, hence the negation; a false
    // result can still come with frames in got.
    return !m_playback->add(buffer, int(std::min<long>(frames, 0x3fffffff)), got);
}
