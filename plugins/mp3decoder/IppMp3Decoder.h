// The decoder the plug-in hands out: a thin object over two MP3 streams, one playing the open
// tune and one answering information queries, so that a query never disturbs playback.
#pragma once

#include "plugins/api/TuneDeckDecoder.h"

#include <memory>

class QIODevice;
class Ippmp3PluginData;

class IppMp3Decoder : public TuneDeckDecoder {
public:
    IppMp3Decoder();
    ~IppMp3Decoder() override;

    const char* pluginName() override;
    double pluginVersion() override;
    QString getSupportedExt() override;
    bool getMediaInformation(MediaInfo& info) override;
    bool getCodecInformation(MediaInfo& info, CodecInfo& codec) override;
    bool open(const QString& path, const FileReaderCallback* reader) override;
    void close() override;
    bool isOpen() override;
    long getCurTime() override;
    void setCurTime(long seconds) override;
    bool readSamples(short* buffer, long frames, long& got) override;

    // Tag reading on an open file; the ID3v1 tag fills only what the ID3v2 tag left empty.
    bool getID3v2Tag(QIODevice* file, MediaInfo& info);
    bool getID3Tag(QIODevice* file, MediaInfo& info);

private:
    bool queryInformation(MediaInfo& info, CodecInfo* codec);

    std::unique_ptr<Ippmp3PluginData> m_playback;
    std::unique_ptr<Ippmp3PluginData> m_information;
};
