// One open MP3 stream of the decoder plug-in: it owns the file, measures where the audio data
// lies between the tags, feeds the frame decoder's byte ring from the file or from the player's
// read-ahead reader, takes the stream parameters from the first frame, turns seconds into byte
// positions for seeking and hands out PCM in stereo frames. Not thread-safe: the player
// serialises every call on a playback stream.
#pragma once

#include "plugins/mp3decoder/frame/Mp3FrameDecoder.h"

#include <QObject>
#include <QString>

#include <memory>

class QFile;
class QTextCodec;
struct FileReaderCallback;
namespace id3 {
struct ID3V2TAG;
}

class Ippmp3PluginData : public QObject {
    Q_OBJECT

public:
    explicit Ippmp3PluginData(QObject* parent = nullptr);
    ~Ippmp3PluginData() override;

    // Opens the file at `path` for playing; only the extension "mp3" (any case) is accepted.
    bool open(const QString& path, const FileReaderCallback* reader);
    // Takes ownership of `file` (already open for reading), whatever the result. With
    // `informationOnly` the format texts are not built and the reader is not started.
    bool open(QFile* file, bool informationOnly, const FileReaderCallback* reader);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // Whole seconds played; 0 when closed.
    int getCurTime() const;
    // Moves to second `seconds` (clamped to the play time); does nothing when closed.
    void setCurTime(long seconds);
    // Writes up to `frames` stereo frames into `buffer`; `got` receives the count written.
    // Returns the end-of-data flag (true when closed).
    bool add(short* buffer, int frames, long& got);

    int getChannel() const { return m_channels; }
    int getFrequency() const { return m_frequency; }
    int getBitsperSample() const { return 16; }
    int getBitRate() const { return m_bitRate; }
    int getPlayTime() const { return m_playTime; }
    bool isVbr() const { return m_vbr != 0; }
    const QString& getFormat() const { return m_formatText; }
    const QString& getDisplayInfo() const { return m_displayText; }
    // Decodes ID3 text of encoding 0 (Shift_JIS); may be null when the platform lacks it. Looked
    // up on first use (once per process): the lookup loads conversion tables.
    QTextCodec* textCodec() const;
    // Bytes of audio between the tags, and where they start.
    qint64 dataSize() const { return m_dataSize; }
    qint64 dataStart() const { return m_dataStart; }

    static int getSyncsafeValue(const unsigned char* bytes);
    static int getSizeFromID3(const id3::ID3V2TAG& header);

private:
    void check_datasize(QFile* file);
    void initParam();
    void initBuffer();
    // Decodes one frame into `pcm` (kMP3MaxPcmPerFrame samples; the frame buffer when null).
    int decodeProc(bool informationOnly, short* pcm = nullptr);
    int readBlock(char* buffer, unsigned int length);
    void ReadMinimumStreamBuf(MP3BitStream* stream);
    int FillStreamBuf(MP3BitStream* stream);
    void setParam(const MP3DecoderState* state, bool informationOnly);
    void renderSound(short* pcm, const MP3DecoderState* state);
    // Completes a decoded frame in `pcm` (mono copied to the right places); returns its samples.
    static int completeFrame(short* pcm, const MP3DecoderState* state);
    void topUpRing();
    void skipToConfirmedFrame();

    std::unique_ptr<QFile> m_file;
    const FileReaderCallback* m_reader = nullptr;
    // Large and fixed: kept off the stack and allocated once with the stream.
    std::unique_ptr<MP3BitStream> m_bitStream;
    std::unique_ptr<MP3DecoderState> m_decoderState;
    short m_pcm[kMP3MaxPcmPerFrame] = {}; // the last decoded frame, left/right interleaved
    std::unique_ptr<char[]> m_readBuffer; // one ring's worth, for refills
    int m_nextSample = 0;
    int m_samplesAvailable = 0;
    bool m_parametersSet = false;
    bool m_endOfData = false;
    int m_channels = 2;
    int m_frequency = 0; // Hz
    int m_playTime = 0; // seconds
    int m_bitRate = 0; // kbit/s, the average for VBR
    qint64 m_dataSize = 0; // bytes of audio data between the tags
    int m_vbr = 0; // 1 when the first frame carries a VBR header with a frame or byte count
    MP3VbrHeader m_vbrHeader = {}; // of the first frame; the decoder's copy is cleared by resets
    MP3FrameHeader m_firstHeader = {}; // of the first frame: what a frame of this stream looks like
    bool m_seekPending = false; // the ring starts at a seek position, not at a frame
    qint64 m_currentTimeMs = 0;
    qint64 m_deliveredFrames = 0; // stereo frames handed out, counted from the last seek target
    QString m_formatText;
    QString m_displayText;
    qint64 m_dataStart = 0; // bytes of the leading ID3v2 tag, 0 without one
};
