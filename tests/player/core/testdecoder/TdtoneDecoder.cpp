// A decoder plug-in for the test tune format "TDTONE" (extension "tdt"): the player's plug-in
// boundary, read-ahead reader and playback engine are exercised with PCM a test can predict
// exactly. Audio data is read through the player's read-ahead callbacks like a real decoder does.
#include "tests/support/tdtone/TdtoneFormat.h"

#include "plugins/api/CountedPlugin.h"
#include "plugins/api/FileReaderCallback.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/NativePath.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <QFile>

#include <memory>
#include <new>
#include <vector>

namespace {

// Decodes test tunes into interleaved 16-bit stereo. This function rejects a short or malformed
// header, both when a tune is only described and when it is opened. After open(), m_frame and the
// position in the file advance together through readSamples() and setCurTime(), and close() ends
// the use of the reader before the file goes. Data comes through the reader when the player passes
// one, otherwise straight from the file.
bool readHeader(QFile& file, tdtone::Header& header)
{
    unsigned char bytes[tdtone::kHeaderBytes];
    return file.read(reinterpret_cast<char*>(bytes), sizeof bytes) == static_cast<qint64>(sizeof bytes)
        && tdtone::parseHeader(bytes, sizeof bytes, header);
}

class TdtoneDecoder final : public TuneDeckDecoder {
public:
    // Without this the file would be destroyed while a started reader still points at it.
    ~TdtoneDecoder() override { close(); }

    const char* pluginName() override { return "TDTONE test decoder"; }
    double pluginVersion() override { return 1.0; }
    QString getSupportedExt() override { return QStringLiteral("tdt"); }

    bool getMediaInformation(MediaInfo& info) override
    {
        CodecInfo codec;
        return getCodecInformation(info, codec);
    }

    bool getCodecInformation(MediaInfo& info, CodecInfo& codec) override
    {
        // By the name's bytes, as a real decoder opens a tune (plugins/api/NativePath.h).
        QFile file(info.fileInfo.filePath());
        tdtone::Header header;
        if (!nativepath::openRegularFile(file) || !readHeader(file, header))
            return false;
        info.title = info.fileInfo.completeBaseName();
        info.artist = QStringLiteral("Test tones");
        // Whole seconds, rounded down: 50000 frames at 44100 Hz give 1. A rate of 0 gives -1
        // instead of a division by zero.
        info.playTime = header.rateHz > 0 ? static_cast<int>(header.frames / header.rateHz) : -1;
        codec.channels = header.channels;
        // In thousands of bits per second: 44100 * 16 * 2 / 1000 gives 1411.
        codec.bitRate
            = static_cast<int>(header.rateHz * 16u * static_cast<unsigned>(header.channels) / 1000u);
        codec.frequency = static_cast<int>(header.rateHz);
        codec.bitsPerSample = 16;
        codec.format = QStringLiteral("TDTONE");
        codec.display = QStringLiteral("TDTONE\n%1 Hz").arg(header.rateHz);
        return true;
    }

    bool open(const QString& path, const FileReaderCallback* reader) override
    {
        close();
        auto file = std::make_unique<QFile>(path);
        // The flag fails only here, so such a tune can still be described by
        // getCodecInformation(). On failure m_header may already be overwritten, but m_file stays
        // null and the other methods treat the decoder as closed.
        if (!nativepath::openRegularFile(*file) || !readHeader(*file, m_header)
            || (m_header.flags & tdtone::kFlagOpenFails))
            return false;
        m_frameBytes = 2 * m_header.channels;
        m_frame = 0;
        m_file = std::move(file);
        m_reader = reader;
        // The reader gets a bare pointer while m_file keeps ownership. If it cannot start, both
        // are dropped, so isOpen() is false again.
        if (m_reader && !m_reader->start(m_file.get())) {
            m_file.reset();
            m_reader = nullptr;
            return false;
        }
        return true;
    }

    void close() override
    {
        if (!m_file)
            return;
        // The reader must stop before the file it was given is deleted.
        if (m_reader)
            m_reader->stop();
        m_reader = nullptr;
        m_file.reset();
    }

    bool isOpen() override { return m_file != nullptr; }

    long getCurTime() override
    {
        return m_file && m_header.rateHz > 0 ? static_cast<long>(m_frame / m_header.rateHz) : 0;
    }

    void setCurTime(long seconds) override
    {
        if (!m_file)
            return;
        uint64_t frame = seconds > 0 ? static_cast<uint64_t>(seconds) * m_header.rateHz : 0;
        // Limiting to the tune's length keeps m_frame from passing m_header.frames, which the
        // unsigned subtraction in readSamples() relies on.
        if (frame > m_header.frames)
            frame = m_header.frames;
        // Second 2 of a mono tune at 8000 Hz is frame 16000, which lies 32000 bytes after the
        // header.
        const long position = static_cast<long>(tdtone::kHeaderBytes + frame * m_frameBytes);
        const bool ok = m_reader ? m_reader->seek(position) : m_file->seek(position);
        // After a failed seek the old frame number stays, so the reported time does not jump.
        if (ok)
            m_frame = frame;
    }

    bool readSamples(short* buffer, long frames, long& got) override
    {
        got = 0;
        if (!m_file || !buffer || frames <= 0)
            return false;
        const uint64_t left = m_header.frames - m_frame;
        const long wanted = static_cast<long>(std::min<uint64_t>(static_cast<uint64_t>(frames), left));
        m_bytes.resize(static_cast<size_t>(wanted) * static_cast<size_t>(m_frameBytes));
        const int have = readExactly(m_bytes.data(), static_cast<int>(m_bytes.size()));
        // Bytes of an incomplete last frame are not delivered: 7 bytes of 4 byte frames count as 1
        // frame.
        got = have / m_frameBytes;
        for (long f = 0; f < got; ++f) {
            const unsigned char* p = m_bytes.data() + f * m_frameBytes;
            const short l = static_cast<short>(tdtone::readLe16(p));
            // A mono sample goes to both channels, so `buffer` needs room for 2 * frames samples
            // whatever the tune holds.
            const short r = m_header.channels == 2 ? static_cast<short>(tdtone::readLe16(p + 2)) : l;
            buffer[2 * f] = l;
            buffer[2 * f + 1] = r;
        }
        m_frame += static_cast<uint64_t>(got);
        // False can come with valid samples: asked for 4096 frames with 1000 left, it sets got to
        // 1000 and returns false. The caller must use `got` before it stops.
        return got == frames;
    }

private:
    // One read may return less than asked, so it repeats until `size` is reached. An end or error
    // stops it, and the result is what was read so far.
    int readExactly(unsigned char* into, int size)
    {
        int have = 0;
        while (have < size) {
            const int n = m_reader
                ? m_reader->read(reinterpret_cast<char*>(into + have), static_cast<unsigned>(size - have))
                : static_cast<int>(m_file->read(reinterpret_cast<char*>(into + have), size - have));
            if (n <= 0)
                break;
            have += n;
        }
        return have;
    }

    tdtone::Header m_header;
    int m_frameBytes = 4;
    uint64_t m_frame = 0; // next frame to deliver
    std::unique_ptr<QFile> m_file;
    std::vector<unsigned char> m_bytes; // raw data of one readSamples call
    // Not owned; null means that the file is read directly.
    const FileReaderCallback* m_reader = nullptr;
};

class TdtonePlugin final : public DecoderPlugin<TdtonePlugin, TdtoneDecoder> {
private:
    friend class CountedPlugin<TdtonePlugin, MusicPluginInterface>;
    ~TdtonePlugin() = default;
};

} // namespace

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    // When memory runs out the host gets a null pointer, not an exception crossing the plug-in
    // boundary.
    return new (std::nothrow) TdtonePlugin;
}
