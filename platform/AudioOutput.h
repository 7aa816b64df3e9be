// Sound output shared by the player's audio thread and the viewer's sound thread: 16-bit (or 8-bit)
// interleaved PCM written to the system's sound service, or to WAV files for tests.
//
// Backend, chosen at every openDevice() from the environment variable PLATFORM_AUDIO:
//   pulse (the default)          the sound service through the PulseAudio simple API (PipeWire serves it
//                                too); PULSE_SERVER and the usual client settings apply
//   wav:DIR/NAME.wav[,fast]      one WAV file per opening of the device: NAME.wav, NAME-2.wav, ... in
//                                the order of the openings, numbered past the files that DIR holds
//                                already (an earlier run's are kept); written to a temporary name
//                                and renamed when the device is closed. Paced like a device (a
//                                buffer of getBufferSize() bytes drained at the sampling rate), or
//                                as fast as written with ",fast"
// Unset or empty means pulse. Any other value names no backend: openDevice() says so on standard
// error and fails, as an unreachable service does.
//
// Choices made for a desktop (the calls are those of the handheld's OSS-style device class):
// - openDevice() reaches the service at once, so that an unreachable service is reported there;
//   the format set afterwards with setFreq/setChannel/setBitsPerSample takes effect at the next
//   canWrite/write/getBufferSize (the stream is reopened when it differs).
// - setBufferFragment(count, sizeLog2) sets the device buffer to count x 2^sizeLog2 bytes (default
//   3 x 32768), a fragment being the device's period. canWrite() is true while at least
//   kWriteChunkBytes more fit into the buffer without waiting; it is also true after a failure,
//   so that write() reports it. The sound service's stream always can: its write itself waits
//   for room, which the service grants a write chunk at a time, so that no write waits longer
//   than one chunk takes to play.
// - millisecondsUntilWritable() tells a writer that must not block how long to sleep before the
//   next write: 0 when canWrite(), else the time until a whole fragment is free, so that a paced
//   writer wakes once a period instead of polling.
// - write() blocks until the whole buffer is accepted; it returns the bytes written or -1.
// - sync() drains: it returns when everything written has been played. queuedMilliseconds() is
//   how long that would take, for a writer that would rather wait where it can be interrupted.
// - Volume is software gain per channel, 0-100, applied to the samples in write(); it starts at 100,
//   which is unity gain, so what is written equals what the caller gave. increaseVolume() and
//   decreaseVolume() move both channels by kVolumeStep. setVolume's third argument has no meaning
//   here and is ignored. Mute writes silence of the same length.
// Thread use: every call but the volume and mute ones comes from one thread at a time (the caller
// serialises them); volume and mute may be changed from any thread while another writes.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AudioBackend;

class VxAudioOut {
public:
    static constexpr int kVolumeStep = 5;
    static constexpr int kMaxVolume = 100;
    static constexpr int kWriteChunkBytes = 4096;

    VxAudioOut();
    ~VxAudioOut();
    VxAudioOut(const VxAudioOut&) = delete;
    VxAudioOut& operator=(const VxAudioOut&) = delete;

    // Empty when PLATFORM_AUDIO is unset or names a backend; else the message that says what is
    // wrong with it, which openDevice() also writes to standard error before it fails.
    static std::string settingError();

    // False when PLATFORM_AUDIO names no backend, the sound service cannot be reached or the WAV
    // file cannot be created.
    bool openDevice();
    void closeDevice();
    bool isOpen() const { return m_backend != nullptr; }

    void setFreq(int rateHz);
    void setChannel(int channels);
    void setBitsPerSample(int bits);
    void setBufferFragment(int count, int sizeLog2);
    int getBufferSize();

    bool canWrite();
    int millisecondsUntilWritable();
    int write(const void* data, int bytes);
    void sync();
    int queuedMilliseconds();

    void increaseVolume();
    void decreaseVolume();
    void getVolume(int& left, int& right) const;
    void setVolume(int left, int right, bool ignored = true);
    bool getMute() const { return m_mute.load(); }
    void setMute(bool mute) { m_mute.store(mute); }

private:
    // Opens the backend again when the format changed since it was opened; false on failure.
    bool ensureFormat();
    const void* applyGain(const void* data, int bytes);

    std::unique_ptr<AudioBackend> m_backend;
    bool m_failed = false; // the last (re)open or write failed
    int m_rateHz = 44100;
    int m_channels = 2;
    int m_bits = 16;
    int m_fragmentCount = 3;
    int m_fragmentSizeLog2 = 15;
    // The format the backend was opened with.
    int m_openRateHz = 0;
    int m_openChannels = 0;
    int m_openBits = 0;
    int m_openBufferBytes = 0;

    std::atomic<int> m_volumeLeft { kMaxVolume };
    std::atomic<int> m_volumeRight { kMaxVolume };
    std::atomic<bool> m_mute { false };
    std::vector<unsigned char> m_scratch; // gain-applied copy of the caller's samples
};
