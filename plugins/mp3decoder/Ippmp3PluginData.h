// One open MP3 stream of the decoder plug-in: it owns the file, measures where the audio data
// lies between the tags, feeds the frame decoder's byte ring from the file or from the player's
// read-ahead reader, takes the stream parameters from the first frame, turns seconds into byte
// positions for seeking and hands out PCM in stereo frames. Not thread-safe: the player
// serialises every call on a playback stream.
#pragma once

#include "Mp3FrameDecoder.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QTextCodec;
struct FileReaderCallback;
namespace id3 {
struct ID3V2TAG;
}

// "tunedeck.mp3": warnings about damage the stream met (a lost sync, muted frames, frames whose
// data cannot be what an encoder wrote, data that ends inside a frame) and why a file was refused.
// Tools read them by this name; a run of damaged frames is one warning, never one per frame.
Q_DECLARE_LOGGING_CATEGORY(lcMp3Stream)

class Ippmp3PluginData : public QObject {
    Q_OBJECT

public:
    // What the stream lost to damage since it was opened.
    struct Damage {
        int syncLosses = 0; // times the frames stopped following one another
        qint64 bytesSkipped = 0; // bytes dropped until a confirmed frame was found again
        // Frames played as silence around a loss of sync: a frame not followed by the next one
        // (so not trusted), and the frames behind the loss whose main data began before it.
        int framesMuted = 0;
        // Frames in sync whose data cannot be what an encoder wrote (a CRC that does not match,
        // impossible side information or main data): played as silence by the frame decoder.
        int framesConcealed = 0;
        bool truncated = false; // the data ends inside a frame
    };

    explicit Ippmp3PluginData(QObject* parent = nullptr);
    ~Ippmp3PluginData() override;

    // Opens the file at `path` for playing; only the extension "mp3" (any case) is accepted, and
    // only a regular file (see plugins/api/NativePath.h, which also tells how the path keeps
    // bytes that are not UTF-8).
    bool open(const QString& path, const FileReaderCallback* reader);
    // Takes ownership of `file` (already open for reading, at random access), whatever the
    // result. With `informationOnly` the format texts are not built, the reader is not started
    // and the ring is refilled a few KiB at a time (a query needs the first frames only). The
    // reader is started only on a QFile. `name` names the file in warnings (the file's own name
    // when empty).
    bool open(QIODevice* file, bool informationOnly, const FileReaderCallback* reader,
        const QString& name = QString());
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
    const Damage& damage() const { return m_damage; }

    // The most bytes one search for a confirmed frame looks through before it gives up (the
    // data holds no MPEG audio): without a bound, an endless stream or a huge file without a
    // frame would be searched for ever, in the information query run on every file. Damage
    // inside real tunes is a few frames long, and junk before the first frame (a second tag, a
    // picture) stays well below it.
    static constexpr qint64 kMaxSyncSearchBytes = 8 * 1024 * 1024;

    static int getSyncsafeValue(const unsigned char* bytes);
    static int getSizeFromID3(const id3::ID3V2TAG& header);

private:
    void check_datasize(QIODevice* file);
    void initParam();
    // Back to the first byte of audio with an empty ring and a cleared decoder.
    void initBuffer();
    // The counters, flags and damage record of a stream at its start.
    void resetPosition();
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

    // The sync guard in front of the frame decoder (Ippmp3PluginDataSync.cpp).
    enum class FrameAhead {
        Ready, // the ring starts with a whole frame to decode
        Muted, // a damaged frame was dropped; play m_frameValues samples of silence instead
        None, // no frame in the rest of the data
    };
    // decodeProc's result for a muted frame (the frame decoder's statuses are 0 and 100..103).
    static constexpr int FrameMuted = -1;
    // Why frames were played as silence, beyond the frame decoder's MP3Concealment values.
    enum ConcealedWhy {
        DamagedHeader = 100, // a header that is no frame's, one frame length before the next
        BytesMissing = 101, // the next frame begins inside this one
        MainDataLost = 102, // the main data began in a damaged frame
    };
    FrameAhead findFrame();
    // The nearest ring offset in [from, to] where a frame of the locked kind begins that another
    // one follows; -1 when the data holds none.
    int chainedFrameWithin(int from, int to);
    // Whether a frame of the locked kind can be `bytes` long (any rate, padded or not).
    bool isFrameLength(int bytes) const;
    // Drops the `bytes` of a damaged frame in step with the stream and plays it as silence.
    FrameAhead concealInPlace(int bytes, int why);
    bool confirmFrame();
    bool holdAtLeast(int bytes);
    // Drops bytes from the ring; `skipped` counts them as lost to damage while sync is lost.
    void dropBytes(int count, bool skipped = true);
    void loseSync();
    void reportLoss(bool toTheEnd);
    // Notes a frame the frame decoder concealed (why: an MP3Concealment value); a run of them is
    // reported when it ends.
    void noteConcealed(int why);
    void reportConcealed();
    // Reports what damage is still untold: before a seek, at the end of the data and at close.
    void reportPending();
    void reportTruncation(int heldBytes, int frameBytes);
    qint64 ringOffset(int offset) const;
    // Where decoding is in the tune, in milliseconds (the place damage is told at).
    qint64 currentMs() const;
    bool holdsMpeg25Audio();

    std::unique_ptr<QIODevice> m_file;
    QString m_name; // the file's name in warnings
    const FileReaderCallback* m_reader = nullptr;
    // Large and fixed: kept off the stack and allocated once with the stream.
    std::unique_ptr<MP3BitStream> m_bitStream;
    std::unique_ptr<MP3DecoderState> m_decoderState;
    short m_pcm[kMP3MaxPcmPerFrame] = {}; // the last decoded frame, left/right interleaved
    std::unique_ptr<char[]> m_readBuffer; // one ring's worth, for refills
    int m_fillLimit = 0; // most bytes one refill reads; the ring's size when playing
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
    // Sync: while locked, the ring starts at a frame that directly follows the previous one.
    // Unlocked at the start, after a seek and after damage; a frame then counts only when a frame
    // of the same kind follows it one frame length later.
    bool m_locked = false;
    MP3FrameHeader m_lockKind = {}; // the header that the frames of the locked run share
    // Unlocked by damage: what is skipped until the next lock, and the frames muted behind it
    // until one decodes again, are reported then.
    bool m_inLoss = false;
    // Damage was met: until a frame decodes again, frames whose main data began before it are
    // muted (they keep their time), not dropped as at a start or after a seek.
    bool m_afterDamage = false;
    qint64 m_lossAtMs = 0;
    qint64 m_lossBytes = 0;
    int m_lossMuted = 0;
    int m_concealedRun = 0; // frames of the run of concealed frames not reported yet
    qint64 m_concealedAtMs = 0;
    int m_concealedWhy = 0;
    Damage m_damage;
    qint64 m_ringEndOffset = 0; // file offset just past the last byte put into the ring
    int m_frameValues = 0; // PCM values the last decoded or muted frame produced
    qint64 m_currentTimeMs = 0;
    qint64 m_deliveredFrames = 0; // stereo frames handed out, counted from the last seek target
    // Stereo frames decoded or muted, from the same start: where damage met is told to lie (the
    // decoder runs up to a call's worth of frames ahead of what was handed out).
    qint64 m_decodedFrames = 0;
    QString m_formatText;
    QString m_displayText;
    qint64 m_dataStart = 0; // bytes of the leading ID3v2 tag, 0 without one
};
