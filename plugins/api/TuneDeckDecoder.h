// A decoder as the player uses it. The plug-in owns it (it lives as long as its plug-in object);
// the player never deletes it. The player calls readSamples() on its audio thread and everything
// else on the Qt thread, serialising all of them with its own mutex; the information operations
// never disturb the tune being played.
#pragma once

#include <QString>

struct MediaInfo;
struct CodecInfo;
struct FileReaderCallback;

class TuneDeckDecoder {
public:
    virtual ~TuneDeckDecoder() = default;

    virtual const char* pluginName() = 0;
    virtual double pluginVersion() = 0;
    // Lower-case file extensions without the dot, separated by ";".
    virtual QString getSupportedExt() = 0;

    // Fill the tag fields and the play time of the file named by info.fileInfo; false when the
    // file cannot be read or holds no decodable audio (tag fields found may still be filled).
    virtual bool getMediaInformation(MediaInfo& info) = 0;
    // As getMediaInformation, and also fill `codec`.
    virtual bool getCodecInformation(MediaInfo& info, CodecInfo& codec) = 0;

    // Open the tune for playing; with a non-null table the audio data is read through it.
    virtual bool open(const QString& path, const FileReaderCallback* reader) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // Current position in whole seconds; 0 when not open.
    virtual long getCurTime() = 0;
    // Move to the given second; the player relies on no result.
    virtual void setCurTime(long seconds) = 0;
    // Write up to `frames` stereo frames (16-bit signed, host order, left then right) into
    // `buffer` and store the count written in `got`. False once the audio data is exhausted.
    virtual bool readSamples(short* buffer, long frames, long& got) = 0;
};
