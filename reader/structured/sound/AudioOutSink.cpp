/*
 * Plays 16-bit samples on the platform's audio device and falls back to the clock without one.
 * Opening sets the start time and the sample count before it tries the device, so writes keep
 * their pace even when it fails. After a short write the device stays closed until the next open.
 */
#include "reader/structured/sound/AudioOutSink.h"

#include <thread>

bool AudioOutSink::open(int rateHz, int channels)
{
    close(false);
    m_rateHz = rateHz > 0 ? rateHz : 44100;
    m_channels = channels > 0 ? channels : 2;
    m_start = std::chrono::steady_clock::now();
    m_samplesWritten = 0;
    if (!m_out.openDevice())
        return false;
    m_out.setFreq(m_rateHz);
    m_out.setChannel(m_channels);
    m_out.setBitsPerSample(16);
    m_deviceOpen = true;
    return true;
}

void AudioOutSink::write(const std::int16_t* samples, int count)
{
    if (count <= 0)
        return;
    // Counted for device writes too, so a later fallback waits from the true position.
    m_samplesWritten += count;
    if (m_deviceOpen) {
        const int bytes = count * static_cast<int>(sizeof(std::int16_t));
        if (m_out.write(samples, bytes) == bytes)
            return;
        // The service went away: the rest of the sound is kept at its pace, unheard.
        m_out.closeDevice();
        m_deviceOpen = false;
    }
    // At 44100 Hz stereo, 88200 samples are due one second after m_start.
    const std::int64_t perSecond = static_cast<std::int64_t>(m_rateHz) * m_channels;
    std::this_thread::sleep_until(
        m_start + std::chrono::microseconds(m_samplesWritten * 1000000 / perSecond));
}

void AudioOutSink::close(bool drain)
{
    if (!m_deviceOpen)
        return;
    if (drain)
        m_out.sync();
    m_out.closeDevice();
    m_deviceOpen = false;
}
