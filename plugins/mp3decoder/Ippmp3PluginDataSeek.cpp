// Seeking in the MP3 stream: seconds to a byte position, through the VBR table of contents or the
// bit rate.
#include "Ippmp3PluginData.h"

#include "MpegAudioParams.h"
#include "plugins/api/FileReaderCallback.h"

#include <QFile>

#include <algorithm>

void Ippmp3PluginData::setCurTime(long seconds)
{
    if (!isOpen())
        return;
    const qint64 t = std::clamp<qint64>(seconds, 0, m_playTime);
    reportPending();
    InitMP3Decoder(m_decoderState.get(), m_bitStream.get(), 0);
    // The emptied ring goes on somewhere inside a frame, and the bytes before the next frame may
    // hold a pair that looks like a sync: the guard finds the first confirmed frame from there.
    m_locked = false;
    m_inLoss = false;
    m_afterDamage = false;

    qint64 offset = 0;
    qint64 timeMs = 0;
    if (m_vbr && (m_vbrHeader.flags & 4)) {
        if (m_playTime == 0)
            return;
        const int index = int(std::clamp<qint64>(t * 100 / m_playTime, 0, 99));
        const qint64 v = m_vbrHeader.toc[index];
        // 64-bit: "entry x data size" passes 2^31 for any file above 8 MB.
        offset = v * m_dataSize / 255;
        timeMs = v * m_playTime * 1000 / 255;
    } else {
        // The data size bounds the product before it is formed.
        const qint64 bytesPerSecond = qint64(m_bitRate) * 125;
        offset = bytesPerSecond > 0 && t > m_dataSize / bytesPerSecond ? m_dataSize : t * bytesPerSecond;
        timeMs = t * 1000;
    }
    offset = std::clamp<qint64>(offset, 0, m_dataSize);
    m_currentTimeMs = timeMs;
    // The clock continues from the target; the frames delivered before the seek no longer count.
    m_deliveredFrames = m_frequency > 0 ? timeMs * m_frequency / 1000 : 0;
    m_decodedFrames = m_deliveredFrames;

    const qint64 position = m_dataStart + offset;
    m_ringEndOffset = position;
    if (m_reader) {
        if (m_reader->seek)
            m_reader->seek(long(position));
    } else {
        m_file->seek(position);
    }
}
