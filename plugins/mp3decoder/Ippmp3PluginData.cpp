// The MP3 stream: opening and measuring, ring refills, the first frame's parameters, seeking and
// sample delivery.
#include "Ippmp3PluginData.h"

#include "Id3Tags.h"
#include "MpegAudioParams.h"
#include "plugins/api/FileReaderCallback.h"
#include "plugins/api/NativePath.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <limits>
#include <cstring>

namespace {
// Below this many unread bytes the ring is topped up after a decoded frame: the largest Layer
// III frame (MPEG-1, 320 kbit/s, 32 kHz, padded) is 1441 bytes, so two frames always fit.
constexpr int RefillThresholdBytes = 2880;
// The first fill reads only this much: enough for the first frame and its VBR header.
constexpr int FirstFillBytes = 1024;
// Each later fill of an information query reads at most this much: the query decodes one frame
// after the first confirmed one, where a player's fill takes the whole free ring.
constexpr int InformationFillBytes = 4096;
// Keeps the sample count of one call within int.
constexpr int kMaxFramesPerCall = 0x3fffffff;

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}
} // namespace

Q_LOGGING_CATEGORY(lcMp3Stream, "tunedeck.mp3")

Ippmp3PluginData::Ippmp3PluginData(QObject* parent)
    : QObject(parent)
    // The ring's bytes and the refill buffer are left unzeroed: only bytes stored first are ever
    // read from either, and zeroing them cost page faults on memory a query never touches.
    , m_bitStream(new MP3BitStream)
    , m_decoderState(std::make_unique<MP3DecoderState>())
    , m_readBuffer(new char[MP3BitStream::kSize])
{
    InitMP3Decoder(m_decoderState.get(), m_bitStream.get(), 1);
    initParam();
}

Ippmp3PluginData::~Ippmp3PluginData()
{
    close();
}

QTextCodec* Ippmp3PluginData::textCodec() const
{
    // Thread-safe once-only lookup: the information stream may ask while another thread plays.
    static QTextCodec* const codec = QTextCodec::codecForName("Shift_JIS");
    return codec;
}

int Ippmp3PluginData::getSyncsafeValue(const unsigned char* bytes)
{
    return id3::getSyncsafeValue(bytes);
}

bool Ippmp3PluginData::open(const QString& path, const FileReaderCallback* reader)
{
    close();
    const QString extension = QFileInfo(path).completeSuffix().toLower().section(u'.', -1);
    if (extension != QLatin1String("mp3"))
        return false;
    auto file = std::make_unique<QFile>(path);
    QString why;
    if (!nativepath::openRegularFile(*file, &why)) {
        qCWarning(lcMp3Stream, "%s: %s", qUtf8Printable(path), qUtf8Printable(why));
        return false;
    }
    return open(file.release(), false, reader, path);
}

bool Ippmp3PluginData::open(
    QIODevice* file, bool informationOnly, const FileReaderCallback* reader, const QString& name)
{
    close();
    if (!file)
        return false;
    m_file.reset(file);
    const QFile* asFile = qobject_cast<const QFile*>(file);
    m_name = name.isEmpty() && asFile ? asFile->fileName() : name;
    m_fillLimit = informationOnly ? InformationFillBytes : MP3BitStream::kSize;
    check_datasize(file);
    initBuffer();
    initParam();
    ReadMinimumStreamBuf(m_bitStream.get());

    int status = kMP3NoSync;
    do {
        status = decodeProc(informationOnly);
        // Frames that are found but never decode (or are muted) must not keep an endless
        // stream open for ever either.
        if (!m_endOfData && status != kMP3FrameDecoded && ringOffset(0) - m_dataStart > kMaxSyncSearchBytes) {
            qCWarning(lcMp3Stream, "%s: no playable frame in the first %lld bytes of audio data",
                qUtf8Printable(m_name), static_cast<long long>(kMaxSyncSearchBytes));
            m_endOfData = true;
        }
        if (m_endOfData) {
            if (holdsMpeg25Audio())
                qCWarning(lcMp3Stream, "%s: MPEG-2.5 audio (8, 11.025 or 12 kHz) is not supported",
                    qUtf8Printable(m_name));
            close();
            return false;
        }
    } while (status != kMP3FrameDecoded);

    initBuffer();
    QFile* const readerFile = qobject_cast<QFile*>(m_file.get());
    if (reader && !informationOnly && readerFile) {
        m_reader = reader;
        if (m_reader->start)
            m_reader->start(readerFile);
    }
    if (!m_parametersSet) {
        close();
        return false;
    }
    return true;
}

void Ippmp3PluginData::close()
{
    if (m_file)
        reportPending();
    if (m_reader) {
        if (m_reader->stop)
            m_reader->stop();
        m_reader = nullptr;
    }
    m_file.reset();
    initParam();
    // The decoder and the ring are cleared when the next file opens; clearing them here as well
    // cost every information query two passes over the decoder's state.
    resetPosition();
    m_dataSize = 0;
    m_dataStart = 0;
}

int Ippmp3PluginData::getCurTime() const
{
    return isOpen() ? int(m_currentTimeMs / 1000) : 0;
}

void Ippmp3PluginData::check_datasize(QIODevice* file)
{
    const qint64 size = file->size();
    m_dataSize = size;
    m_dataStart = 0;
    if (size <= 0)
        return;
    char tail[3] = {};
    if (size >= id3::ID3V1TagBytes && file->seek(size - id3::ID3V1TagBytes) && file->read(tail, 3) == 3
        && std::memcmp(tail, "TAG", 3) == 0)
        m_dataSize -= id3::ID3V1TagBytes;
    unsigned char head[id3::ID3V2HeaderBytes];
    id3::ID3V2TAG header;
    if (file->seek(0)
        && file->read(reinterpret_cast<char*>(head), id3::ID3V2HeaderBytes) == id3::ID3V2HeaderBytes
        && id3::parseID3V2Header(head, id3::ID3V2HeaderBytes, header)) {
        // A tag claiming more than the file holds leaves no audio rather than a negative size.
        m_dataStart = std::min(id3::tagBytesWithFooter(header), m_dataSize);
        m_dataSize -= m_dataStart;
    }
}

void Ippmp3PluginData::initParam()
{
    m_parametersSet = false;
    m_channels = 2;
    m_frequency = 0;
    m_playTime = 0;
    m_bitRate = 0;
    m_vbr = 0;
    m_vbrHeader = MP3VbrHeader {};
    m_firstHeader = MP3FrameHeader {};
    m_formatText.clear();
    m_displayText.clear();
}

void Ippmp3PluginData::initBuffer()
{
    resetPosition();
    if (m_file)
        m_file->seek(m_dataStart);
    InitMP3Decoder(m_decoderState.get(), m_bitStream.get(), 1);
}

void Ippmp3PluginData::resetPosition()
{
    m_endOfData = false;
    m_nextSample = 0;
    m_samplesAvailable = 0;
    m_currentTimeMs = 0;
    m_deliveredFrames = 0;
    m_decodedFrames = 0;
    m_frameValues = 0;
    m_locked = false;
    m_inLoss = false;
    m_afterDamage = false;
    m_concealedRun = 0;
    m_damage = Damage {};
    m_ringEndOffset = m_dataStart;
}

int Ippmp3PluginData::readBlock(char* buffer, unsigned int length)
{
    if (length == 0)
        return 0;
    if (m_reader)
        return m_reader->read ? std::max(0, m_reader->read(buffer, length)) : 0;
    if (!m_file)
        return 0;
    return int(std::max<qint64>(0, m_file->read(buffer, length)));
}

void Ippmp3PluginData::ReadMinimumStreamBuf(MP3BitStream* stream)
{
    if (StreamBytesRemaining(stream) != 0 || stream->readIndex != 0 || stream->writeIndex != 0) {
        qDebug("ReadMinimumStreambuf::Invalid call!");
        return;
    }
    const int got = std::min(readBlock(m_readBuffer.get(), FirstFillBytes), FirstFillBytes);
    m_ringEndOffset += PutStreamBytes(stream, m_readBuffer.get(), got);
}

int Ippmp3PluginData::FillStreamBuf(MP3BitStream* stream)
{
    const int space = std::min(stream->size - StreamBytesRemaining(stream), m_fillLimit);
    if (space <= 0)
        return 0;
    const int got = std::min(readBlock(m_readBuffer.get(), unsigned(space)), space);
    const int stored = got > 0 ? PutStreamBytes(stream, m_readBuffer.get(), got) : 0;
    m_ringEndOffset += stored;
    return stored;
}

int Ippmp3PluginData::decodeProc(bool informationOnly, short* pcm)
{
    short* out = pcm ? pcm : m_pcm;
    m_frameValues = 0;
    switch (findFrame()) {
    case FrameAhead::None:
        m_endOfData = true;
        reportPending();
        return kMP3NoSync;
    case FrameAhead::Muted:
        std::fill_n(out, m_frameValues, short(0));
        m_decodedFrames += m_frameValues / 2;
        return FrameMuted;
    case FrameAhead::Ready:
        break;
    }
    const MP3DecoderState* state = m_decoderState.get();
    const int status = DecodeMP3Frame(m_bitStream.get(), out, m_decoderState.get());
    switch (status) {
    case kMP3FrameDecoded:
        if (!m_parametersSet)
            setParam(state, informationOnly);
        m_frameValues = completeFrame(out, state);
        m_afterDamage = false;
        if (m_inLoss)
            reportLoss(false);
        if (state->concealed != kMP3NotConcealed)
            noteConcealed(state->concealed);
        else if (m_frameValues > 0)
            reportConcealed();
        m_decodedFrames += m_frameValues / 2;
        break;
    case kMP3ReservoirMissing:
        if (m_inLoss || m_afterDamage) {
            // Behind damage: a frame whose main data began before it. Its time is kept with
            // silence (at a start or after a seek there is no time to keep).
            if (m_inLoss) {
                ++m_lossMuted;
                ++m_damage.framesMuted;
            } else {
                noteConcealed(MainDataLost);
            }
            m_frameValues = std::clamp(state->pcmCount, 0, kMP3MaxPcmPerFrame);
            std::fill_n(out, m_frameValues, short(0));
            m_decodedFrames += m_frameValues / 2;
            return FrameMuted;
        }
        break;
    case kMP3NoSync:
    case kMP3NeedMoreData:
        if (FillStreamBuf(m_bitStream.get()) == 0)
            m_endOfData = true;
        break;
    default: // reservoir missing or a refused header: the frame is skipped
        break;
    }
    return status;
}

void Ippmp3PluginData::setParam(const MP3DecoderState* state, bool informationOnly)
{
    const MP3FrameHeader& header = state->header;
    m_frequency = mpegaudio::frequencyHz(header.versionId, header.samplingIndex);
    m_channels = mpegaudio::reportedChannels(header.channelMode);
    m_vbr = state->vbr.isVbr ? 1 : 0;
    m_vbrHeader = state->vbr;
    m_firstHeader = header;
    m_bitRate = mpegaudio::bitRateKbps(header.versionId, header.bitRateIndex);

    // 64-bit throughout: data sizes beyond 256 MB overflow "size x 8" in 32 bits. Counts read from
    // the file are clamped so that seconds and kbit/s stay within int.
    m_playTime = 0;
    const qint64 bytesPerSecond = qint64(m_bitRate) * 125;
    const qint64 frameLength = mpegaudio::frameLengthBytes(header);
    const quint32 frameCount = quint32(m_vbrHeader.frameCount);
    if (m_vbr && frameCount > 0 && bytesPerSecond > 0) {
        m_playTime = clampToInt(frameLength * frameCount / bytesPerSecond);
        if (m_playTime > 0)
            m_bitRate = clampToInt(m_dataSize * 8 / m_playTime / 1000);
    } else if (bytesPerSecond > 0) {
        // Constant bit rate, or a VBR header without a frame count: the first frame's rate is
        // the best estimate there is.
        m_playTime = clampToInt(m_dataSize / bytesPerSecond);
    }
    m_parametersSet = true;

    if (!informationOnly) {
        m_formatText = mpegaudio::formatText(header);
        m_displayText = mpegaudio::displayText(header, m_vbr != 0, m_bitRate, m_frequency);
    }
}

int Ippmp3PluginData::completeFrame(short* pcm, const MP3DecoderState* state)
{
    const int count = std::clamp(state->pcmCount, 0, kMP3MaxPcmPerFrame) & ~1;
    if (state->channels == 1) {
        for (int i = 0; i < count; i += 2)
            pcm[i + 1] = pcm[i];
    }
    return count;
}

void Ippmp3PluginData::renderSound(short*, const MP3DecoderState*)
{
    // decodeProc has completed the frame (mono copied to the right places) or written silence.
    m_samplesAvailable = m_frameValues;
    m_nextSample = 0;
}

void Ippmp3PluginData::topUpRing()
{
    // Top up without judging the end here: the frames still in the ring are delivered before a
    // refill of the decoder's own finds nothing more.
    if (StreamBytesRemaining(m_bitStream.get()) < RefillThresholdBytes)
        FillStreamBuf(m_bitStream.get());
}

bool Ippmp3PluginData::add(short* buffer, int frames, long& got)
{
    got = 0;
    if (!isOpen())
        return true; // nothing more will come from a closed stream
    if (!buffer || frames <= 0)
        return m_endOfData;
    int written = 0;
    int wanted = 2 * std::min(frames, kMaxFramesPerCall);
    while (wanted > 0) {
        if (m_samplesAvailable == 0 && !m_endOfData && wanted >= kMP3MaxPcmPerFrame) {
            // A whole frame fits in what is still wanted: decode it straight into the caller's
            // buffer instead of copying it out of the frame buffer. The decoder writes only
            // when it returns a frame.
            short* out = buffer + written;
            const int status = decodeProc(false, out);
            if (status == kMP3FrameDecoded || status == FrameMuted) {
                const int n = m_frameValues;
                written += n;
                wanted -= n;
                topUpRing();
            }
            continue;
        }
        while (m_samplesAvailable == 0 && !m_endOfData) {
            const int status = decodeProc(false);
            if (status == kMP3FrameDecoded || status == FrameMuted) {
                renderSound(m_pcm, m_decoderState.get());
                topUpRing();
            }
        }
        if (m_samplesAvailable == 0)
            break;
        const int n = std::min(m_samplesAvailable, wanted);
        std::memcpy(buffer + written, m_pcm + m_nextSample, size_t(n) * sizeof(short));
        written += n;
        wanted -= n;
        m_nextSample += n;
        m_samplesAvailable -= n;
    }
    m_deliveredFrames += written / 2;
    if (m_frequency > 0) {
        const qint64 t = m_deliveredFrames * 1000 / m_frequency;
        if (t > m_currentTimeMs)
            m_currentTimeMs = t;
    }
    got = written / 2;
    return m_endOfData;
}
