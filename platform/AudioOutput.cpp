// VxAudioOut: format bookkeeping, software gain and the choice of backend.
#include "platform/AudioOutput.h"

#include "platform/AudioBackend.h"
#include "platform/AudioLog.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Keeps a wanted format, set by the setters, apart from the opened one in the m_open fields;
// ensureFormat() compares the two and reformats the backend when they differ. Writing, polling and
// the buffer size query go through that check first, and write() then scales the samples by the
// opened format and hands them to the backend. A failure is remembered in m_failed until a
// reformat or a new openDevice() succeeds. The environment is read again at each opening, but an
// installed factory takes precedence over it.
AudioBackendChoice audioBackendChoice()
{
    AudioBackendChoice choice;
    const char* env = std::getenv("PLATFORM_AUDIO");
    const std::string value = env ? env : "";
    choice.value = value;
    if (value.empty() || value == "pulse")
        return choice;
    if (value.rfind("wav:", 0) != 0) {
        choice.kind = AudioBackendChoice::Unknown;
        return choice;
    }
    choice.kind = AudioBackendChoice::Wav;
    std::string path = value.substr(4);
    const std::string fastSuffix = ",fast";
    // Matched at the end only, so a comma elsewhere stays in the path: "wav:out/a.wav,fast" gives
    // "out/a.wav" with fast set. A bare "wav:" leaves an empty path, which openWavBackend()
    // refuses.
    if (path.size() >= fastSuffix.size()
        && path.compare(path.size() - fastSuffix.size(), fastSuffix.size(), fastSuffix) == 0) {
        choice.fast = true;
        path.resize(path.size() - fastSuffix.size());
    }
    choice.wavPath = path;
    return choice;
}

namespace {

std::mutex g_factoryMutex;
AudioBackendFactory g_factory; // guarded by g_factoryMutex

// Returns a copy so that the factory runs outside the lock and may itself be replaced meanwhile.
AudioBackendFactory backendFactory()
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return g_factory;
}

} // namespace

// Takes effect at the next openDevice(); an empty function brings back the choice by environment.
void setAudioBackendFactory(AudioBackendFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::string VxAudioOut::settingError()
{
    const AudioBackendChoice choice = audioBackendChoice();
    if (choice.kind != AudioBackendChoice::Unknown)
        return {};
    return "unknown PLATFORM_AUDIO value \"" + choice.value + "\" (use pulse or wav:DIR/NAME.wav[,fast])";
}

VxAudioOut::VxAudioOut() = default;

VxAudioOut::~VxAudioOut()
{
    closeDevice();
}

bool VxAudioOut::openDevice()
{
    // Closing first lets an earlier WAV recording get its final name before the next is numbered,
    // and leaves the device closed if this opening fails.
    closeDevice();
    AudioFormat format;
    format.rateHz = m_rateHz;
    format.channels = m_channels;
    format.bits = m_bits;
    format.bufferBytes = m_fragmentCount << m_fragmentSizeLog2;
    const AudioBackendChoice choice = audioBackendChoice();
    // Tested before the kind, so a factory works even when the environment value is unknown.
    if (const AudioBackendFactory factory = backendFactory())
        m_backend = factory(format);
    else if (choice.kind == AudioBackendChoice::Unknown) {
        qCWarning(lcAudio, "audio: %s", settingError().c_str());
        return false;
    } else if (choice.kind == AudioBackendChoice::Wav)
        m_backend = openWavBackend(format, choice.wavPath, choice.fast);
    else
        m_backend = openPulseBackend(format);
    if (!m_backend)
        return false;
    m_failed = false;
    m_openRateHz = format.rateHz;
    m_openChannels = format.channels;
    m_openBits = format.bits;
    m_openBufferBytes = format.bufferBytes;
    return true;
}

// The wanted format, volume and mute setting survive for the next opening.
void VxAudioOut::closeDevice()
{
    if (m_backend) {
        m_backend->close();
        m_backend.reset();
    }
}

// An unusable value is ignored and the previous one kept, as in the two setters below; the
// buffer's values are clamped instead.
void VxAudioOut::setFreq(int rateHz)
{
    if (rateHz > 0)
        m_rateHz = rateHz;
}

void VxAudioOut::setChannel(int channels)
{
    if (channels == 1 || channels == 2)
        m_channels = channels;
}

void VxAudioOut::setBitsPerSample(int bits)
{
    if (bits == 8 || bits == 16)
        m_bits = bits;
}

void VxAudioOut::setBufferFragment(int count, int sizeLog2)
{
    // Kept within what a device would grant: 2..16 fragments of 256 bytes to 64 KiB.
    m_fragmentCount = std::clamp(count, 2, 16);
    // The limits bound the shift: 2 << 8 is 512 bytes and 16 << 16 is 1048576, well within an int.
    m_fragmentSizeLog2 = std::clamp(sizeLog2, 8, 16);
}

// Applies a pending format change first, but returns the wanted size even when the device is
// closed or has failed.
int VxAudioOut::getBufferSize()
{
    ensureFormat();
    return m_fragmentCount << m_fragmentSizeLog2;
}

bool VxAudioOut::ensureFormat()
{
    if (!m_backend)
        return false;
    const int bufferBytes = m_fragmentCount << m_fragmentSizeLog2;
    // An unchanged format repeats the last outcome, so a failed stream is not reopened at every
    // call.
    if (m_rateHz == m_openRateHz && m_channels == m_openChannels && m_bits == m_openBits
        && bufferBytes == m_openBufferBytes)
        return !m_failed;
    AudioFormat format;
    format.rateHz = m_rateHz;
    format.channels = m_channels;
    format.bits = m_bits;
    format.bufferBytes = bufferBytes;
    // Recorded before the attempt, so that a format the backend refuses is tried once; a different
    // format gets a fresh try and can clear the failure.
    m_openRateHz = format.rateHz;
    m_openChannels = format.channels;
    m_openBits = format.bits;
    m_openBufferBytes = format.bufferBytes;
    m_failed = !m_backend->reformat(format);
    return !m_failed;
}

bool VxAudioOut::canWrite()
{
    if (!ensureFormat())
        return true; // let write() report the failure instead of being polled for ever
    // The buffer may be as small as 512 bytes, less than a chunk; without the minimum this would
    // then never be true.
    return m_backend->freeBytes() >= std::min(kWriteChunkBytes, m_openBufferBytes);
}

int VxAudioOut::millisecondsUntilWritable()
{
    if (!ensureFormat())
        return 0;
    const int chunk = std::min(kWriteChunkBytes, m_openBufferBytes);
    const int free = m_backend->freeBytes();
    if (free >= chunk)
        return 0;
    const int period = std::min(1 << m_fragmentSizeLog2, m_openBufferBytes);
    // Waits for a whole fragment rather than a chunk: with the default 32768-byte fragment and
    // 1000 bytes free, 31768 are missing, which at 176400 bytes per second is 180.09 ms, rounded
    // up to 181.
    const long long missing = std::max(chunk, period) - free;
    const long long bytesPerSecond = std::max(1, m_openRateHz * m_openChannels * (m_openBits / 8));
    // Rounding up avoids waking just short of the goal, and the floor of 1 keeps 0 for "writable
    // now".
    return static_cast<int>(std::max(1LL, (missing * 1000 + bytesPerSecond - 1) / bytesPerSecond));
}

int VxAudioOut::queuedMilliseconds()
{
    if (!m_backend || m_failed)
        return 0;
    // The ceiling of one hour keeps the value within an int.
    return static_cast<int>(std::clamp(m_backend->queuedMicroseconds() / 1000, 0LL, 3600000LL));
}

int VxAudioOut::write(const void* data, int bytes)
{
    if (bytes < 0 || (bytes > 0 && !data))
        return -1;
    if (!ensureFormat())
        return -1;
    // Placed after ensureFormat() so that an empty write still applies a format change and reports
    // a failure.
    if (bytes == 0)
        return 0;
    // applyGain() reads the opened channels and bits, so the format check above has to come first.
    if (!m_backend->write(applyGain(data, bytes), bytes)) {
        m_failed = true;
        return -1;
    }
    return bytes;
}

void VxAudioOut::sync()
{
    // Leaves a pending format change alone: what is queued was written in the opened format and
    // plays out in it.
    if (m_backend && !m_failed)
        m_backend->drain();
}

// Returns `data` itself at unity gain, else a scaled copy. Gain is applied per channel with
// truncation toward zero; 16-bit samples are host-order signed, 8-bit ones unsigned around 128.
const void* VxAudioOut::applyGain(const void* data, int bytes)
{
    // Read once per call, so that a change from another thread does not alter the gain midway
    // through a buffer.
    const bool mute = m_mute.load();
    const int gain[2] = { mute ? 0 : m_volumeLeft.load(), mute ? 0 : m_volumeRight.load() };
    if (gain[0] == kMaxVolume && gain[1] == kMaxVolume)
        return data;
    // The result stays valid until the next call, which reuses this storage.
    m_scratch.resize(static_cast<size_t>(bytes));
    std::memcpy(m_scratch.data(), data, static_cast<size_t>(bytes));
    const int channels = m_openChannels;
    if (m_openBits == 16) {
        const size_t samples = static_cast<size_t>(bytes) / 2;
        for (size_t i = 0; i < samples; ++i) {
            int16_t s;
            std::memcpy(&s, m_scratch.data() + 2 * i, 2);
            // Even samples take the left gain and odd ones the right, so each buffer must begin
            // with a left sample; mono uses the left gain. At volume 50, -5 becomes -2. The
            // product fits an int, as the gain is at most 100.
            s = static_cast<int16_t>(s * gain[channels == 2 ? i % 2 : 0] / kMaxVolume);
            std::memcpy(m_scratch.data() + 2 * i, &s, 2);
        }
    } else {
        for (size_t i = 0; i < m_scratch.size(); ++i) {
            // Silence is 128, so the distance from it is scaled: 200 at volume 50 gives 128 + 36 =
            // 164, and muted gives 128.
            const int centred = static_cast<int>(m_scratch[i]) - 128;
            m_scratch[i]
                = static_cast<unsigned char>(128 + centred * gain[channels == 2 ? i % 2 : 0] / kMaxVolume);
        }
    }
    return m_scratch.data();
}

void VxAudioOut::increaseVolume()
{
    // Each channel is clamped separately, so the balance can shift at the limits: 98/60 rises to
    // 100/65 and falls back to 95/60.
    setVolume(m_volumeLeft.load() + kVolumeStep, m_volumeRight.load() + kVolumeStep);
}

void VxAudioOut::decreaseVolume()
{
    setVolume(m_volumeLeft.load() - kVolumeStep, m_volumeRight.load() - kVolumeStep);
}

// Gives the stored levels, which muting leaves unchanged.
void VxAudioOut::getVolume(int& left, int& right) const
{
    left = m_volumeLeft.load();
    right = m_volumeRight.load();
}

void VxAudioOut::setVolume(int left, int right, bool)
{
    m_volumeLeft.store(std::clamp(left, 0, kMaxVolume));
    m_volumeRight.store(std::clamp(right, 0, kMaxVolume));
}
