// The sound-service backend: one playback stream through the PulseAudio simple API. The server
// holds up to the device buffer (tlength) and asks for more a write chunk at a time (minreq), so
// the blocking write paces the writer without keeping it longer than one chunk takes to play.
#include "platform/AudioBackend.h"
#include "platform/AudioLog.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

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
        // Playback starts once half the buffer is queued (or at a drain); after a drain or when it
        // ran dry (the end of a tune, a pause) the stream waits for that much again instead of
        // skipping what comes late.
        attr.prebuf = static_cast<uint32_t>(prebufBytes());
        attr.minreq = static_cast<uint32_t>(kWriteChunkBytes);
        attr.fragsize = static_cast<uint32_t>(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, clientName().c_str(), PA_STREAM_PLAYBACK, nullptr, "playback",
            &sampleFormat, nullptr, &attr, &error);
        if (!m_stream) {
            qCWarning(lcAudio, "audio: cannot reach the sound service: %s", pa_strerror(error));
            return false;
        }
        m_queuedSinceDrain = 0;
        return true;
    }

    bool reformat(const AudioFormat& format) override { return open(format); }

    // The write waits for the service's room itself, at most about one chunk's time.
    int freeBytes() override { return m_stream ? m_format.bufferBytes : 0; }

    long long queuedMicroseconds() override
    {
        // Before playback has begun (less than the pre-buffer queued) nothing plays until the
        // drain starts it, so waiting for the latency would only add to the drain.
        if (!m_stream || m_queuedSinceDrain < prebufBytes())
            return 0;
        int error = 0;
        const pa_usec_t latencyUs = pa_simple_get_latency(m_stream, &error);
        return latencyUs == static_cast<pa_usec_t>(-1) ? 0 : static_cast<long long>(latencyUs);
    }

    bool write(const void* data, int bytes) override
    {
        if (!m_stream)
            return false;
        int error = 0;
        if (pa_simple_write(m_stream, data, static_cast<size_t>(bytes), &error) < 0) {
            qCWarning(lcAudio, "audio: write failed: %s", pa_strerror(error));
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
};

} // namespace

std::unique_ptr<AudioBackend> openPulseBackend(const AudioFormat& format)
{
    auto backend = std::make_unique<PulseBackend>();
    if (!backend->open(format))
        return nullptr;
    return backend;
}
