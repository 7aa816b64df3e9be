// The sound-service backend: one playback stream through the PulseAudio simple API. The server
// holds up to the device buffer (tlength); room for more is judged from the stream's latency.
#include "platform/AudioBackend.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kWriteChunkBytes = 4096; // what the callers write at a time

std::string clientName()
{
    const char* name = program_invocation_short_name;
    return name && *name ? name : "lumen";
}

class PulseBackend final : public AudioBackend {
public:
    ~PulseBackend() override { close(); }

    bool open(const AudioFormat& format)
    {
        close();
        m_format = format;
        pa_sample_spec sampleFormat {};
        sampleFormat.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16NE;
        sampleFormat.rate = static_cast<uint32_t>(format.rateHz);
        sampleFormat.channels = static_cast<uint8_t>(format.channels);
        pa_buffer_attr attr {};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(format.bufferBytes);
        // Playback starts once half the buffer is queued (or at a drain); after a drain (pause, end
        // of tune) the stream waits for that much again instead of skipping what comes late.
        attr.prebuf = static_cast<uint32_t>(prebufBytes());
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, clientName().c_str(), PA_STREAM_PLAYBACK, nullptr, "playback",
            &sampleFormat, nullptr, &attr, &error);
        if (!m_stream) {
            qDebug("audio: cannot reach the sound service: %s", pa_strerror(error));
            return false;
        }
        m_queuedSinceDrain = 0;
        return true;
    }

    bool reformat(const AudioFormat& format) override { return open(format); }

    int freeBytes() override
    {
        if (!m_stream)
            return 0;
        // Until playback has begun the latency says little; let the buffer fill to where it starts.
        if (m_queuedSinceDrain < prebufBytes())
            return m_format.bufferBytes;
        int error = 0;
        const pa_usec_t latencyUs = pa_simple_get_latency(m_stream, &error);
        if (latencyUs == static_cast<pa_usec_t>(-1))
            return m_format.bufferBytes;
        const int64_t queued = static_cast<int64_t>(latencyUs) * m_format.bytesPerSecond() / 1000000;
        const int64_t room = static_cast<int64_t>(m_format.bufferBytes) - queued;
        if (room >= kWriteChunkBytes) {
            m_fullSince.reset();
            return static_cast<int>(room);
        }
        // The latency also counts the sink's own; should that alone exceed the buffer, the buffer
        // would never look free. After twice the buffer's duration the blocking write decides.
        const auto now = std::chrono::steady_clock::now();
        if (!m_fullSince)
            m_fullSince = now;
        const auto bufferDuration = std::chrono::microseconds(
            static_cast<int64_t>(m_format.bufferBytes) * 1000000 / std::max(1, m_format.bytesPerSecond()));
        if (now - *m_fullSince > 2 * bufferDuration) {
            m_fullSince.reset();
            return m_format.bufferBytes;
        }
        return room > 0 ? static_cast<int>(room) : 0;
    }

    bool write(const void* data, int bytes) override
    {
        if (!m_stream)
            return false;
        int error = 0;
        if (pa_simple_write(m_stream, data, static_cast<size_t>(bytes), &error) < 0) {
            qDebug("audio: write failed: %s", pa_strerror(error));
            return false;
        }
        m_queuedSinceDrain += bytes;
        return true;
    }

    void drain() override
    {
        if (!m_stream)
            return;
        int error = 0;
        pa_simple_drain(m_stream, &error);
        m_queuedSinceDrain = 0;
    }

    bool close() override
    {
        if (m_stream) {
            pa_simple_free(m_stream);
            m_stream = nullptr;
        }
        return true;
    }

private:
    int prebufBytes() const
    {
        const int frameBytes = m_format.channels * (m_format.bits / 8);
        const int half = m_format.bufferBytes / 2;
        return frameBytes > 0 ? half - half % frameBytes : half;
    }

    AudioFormat m_format;
    pa_simple* m_stream = nullptr;
    int64_t m_queuedSinceDrain = 0;
    std::optional<std::chrono::steady_clock::time_point> m_fullSince; // when the buffer last looked full
};

} // namespace

std::unique_ptr<AudioBackend> openPulseBackend(const AudioFormat& format)
{
    auto backend = std::make_unique<PulseBackend>();
    if (!backend->open(format))
        return nullptr;
    return backend;
}
