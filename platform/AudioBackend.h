// The backends behind VxAudioOut: each opens one stream in one format and plays what it is given.
// Used by one thread at a time (VxAudioOut's caller serialises them).
#pragma once

#include <functional>
#include <memory>
#include <string>

struct AudioFormat {
    int rateHz = 44100;
    int channels = 2;
    int bits = 16;
    int bufferBytes = 98304; // the device buffer that canWrite() judges by
    int bytesPerSecond() const { return rateHz * channels * (bits / 8); }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Takes a new format; may reopen the stream. False on failure.
    virtual bool reformat(const AudioFormat& format) = 0;
    // Free room in the device buffer in bytes: a write of this many bytes does not wait. A device
    // whose write itself waits for room (briefly) gives the whole buffer.
    virtual int freeBytes() = 0;
    // Microseconds of sound written but not yet heard: what a drain would wait for.
    virtual long long queuedMicroseconds() = 0;
    // Blocks until all bytes are accepted; false on failure.
    virtual bool write(const void* data, int bytes) = 0;
    virtual void drain() = 0;
    // Closes the stream; false when what was written could not be kept.
    virtual bool close() = 0;
};

// What PLATFORM_AUDIO selects: unset or empty is the default (Pulse); a value that names no
// backend is Unknown, and no sound is played rather than sending it somewhere not asked for.
struct AudioBackendChoice {
    enum Kind { Pulse, Wav, Unknown } kind = Pulse;
    std::string value; // PLATFORM_AUDIO as given
    std::string wavPath; // DIR/NAME.wav as given
    bool fast = false;
};
AudioBackendChoice audioBackendChoice();

// While set, every opening of the device takes its backend from here, whatever PLATFORM_AUDIO
// says (tests: a device that stalls or fails on cue). An empty function restores the setting.
using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>(const AudioFormat&)>;
void setAudioBackendFactory(AudioBackendFactory factory);

std::unique_ptr<AudioBackend> openPulseBackend(const AudioFormat& format);
std::unique_ptr<AudioBackend> openWavBackend(const AudioFormat& format, const std::string& path, bool fast);
// The file name of the n-th opening (1-based) of the WAV device named by `path`:
// "DIR/NAME.wav" for 1, "DIR/NAME-2.wav" for 2, ...
std::string wavFileNameForOpening(const std::string& path, int opening);
// The highest opening whose file (or its temporary ".part") is in DIR already, 0 when none: the
// openings of a new run are numbered past it, so that no earlier run's sound is overwritten.
int lastWavOpeningOnDisk(const std::string& path);
