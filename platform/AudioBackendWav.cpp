// The WAV backend: what would be played goes to a RIFF/WAVE file (PCM, little-endian fields),
// written under a temporary name and renamed on close. A model of a device buffer drained at the
// sampling rate paces the writer unless it was asked to run fast.
#include "platform/AudioBackend.h"
#include "platform/AudioLog.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// A recording passes through three stages: a name is chosen from a per-process counter and a scan
// of the directory, samples are appended behind a blank header, and close() goes back to fill the
// header in. WavBackend::m_file is the state they share: it is non-null from a successful open()
// until close() or discard(). Pacing is separate from the file and rests on m_queuedBytes, which
// updateQueue() lowers by the time elapsed, so the queue has to be updated before it is read.
constexpr int kHeaderBytes = 44;

std::mutex g_openingsMutex;
std::map<std::string, int> g_openings; // guarded by g_openingsMutex: the last opening per WAV path

// Stores the low 16 bits and drops the rest; shifting makes the result independent of the host's
// byte order. 0x1234 becomes 34 12.
void putLe16(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void putLe32(unsigned char* at, uint32_t value)
{
    putLe16(at, value & 0xffff);
    putLe16(at + 2, value >> 16);
}

// One object serves one opening: open() neither closes an earlier file nor resets the byte counts.
class WavBackend final : public AudioBackend {
public:
    // An object dropped without close() still gets its header and final name; after a close() or a
    // failed open() this does nothing.
    ~WavBackend() override { close(); }

    bool open(const AudioFormat& format, const std::string& fileName, bool fast)
    {
        m_format = format;
        m_fast = fast;
        m_fileName = fileName;
        m_tempName = fileName + ".part";
        m_file = std::fopen(m_tempName.c_str(), "wb");
        if (!m_file) {
            qCWarning(lcAudio, "audio: cannot create %s", m_tempName.c_str());
            return false;
        }
        // Zeros hold the header's place so that samples start at offset 44; the sizes are not
        // known until close().
        unsigned char header[kHeaderBytes] = {};
        if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
            discard();
            return false;
        }
        m_lastDrainUpdate = std::chrono::steady_clock::now();
        return true;
    }

    // The format is fixed by the first sample written; before that it follows the caller.
    bool reformat(const AudioFormat& format) override
    {
        // A single header describes the whole file, so once it holds samples only the buffer size
        // may change, which affects nothing but pacing.
        if (m_dataBytes == 0)
            m_format = format;
        else
            m_format.bufferBytes = format.bufferBytes;
        return m_file != nullptr;
    }

    int freeBytes() override
    {
        // Reporting the whole buffer as free keeps VxAudioOut::canWrite() true, so a fast writer
        // is not held back.
        if (m_fast)
            return m_format.bufferBytes;
        updateQueue();
        // This can be negative: a write larger than the buffer is accepted into an empty queue,
        // and reformat() may shrink the buffer under a full one.
        const double room = m_format.bufferBytes - m_queuedBytes;
        return room > 0 ? static_cast<int>(room) : 0;
    }

    long long queuedMicroseconds() override
    {
        if (m_fast)
            return 0;
        updateQueue();
        return static_cast<long long>(m_queuedBytes * 1000000.0 / m_format.bytesPerSecond());
    }

    bool write(const void* data, int bytes) override
    {
        if (!m_file)
            return false;
        if (!m_fast) {
            // Block until the bytes fit, like a device whose buffer is full.
            for (;;) {
                updateQueue();
                // The empty-queue test lets through a write larger than the whole buffer, which
                // could otherwise never fit and would loop for ever.
                if (m_queuedBytes <= 0 || m_queuedBytes + bytes <= m_format.bufferBytes)
                    break;
                // With a 98304-byte buffer, 96000 bytes queued and 4096 to write, 1792 bytes must
                // play first: about 10 ms at 176400 bytes per second.
                const double excess = m_queuedBytes + bytes - m_format.bufferBytes;
                sleepFor(excess);
            }
            m_queuedBytes += bytes;
        }
        if (std::fwrite(data, 1, static_cast<size_t>(bytes), m_file) != static_cast<size_t>(bytes))
            return false;
        m_dataBytes += static_cast<uint64_t>(bytes);
        return true;
    }

    void drain() override
    {
        if (m_fast)
            return;
        updateQueue();
        // Ends because updateQueue() clamps the count to exactly 0; the queue is measured again
        // after each short sleep.
        while (m_queuedBytes > 0) {
            sleepFor(m_queuedBytes);
            updateQueue();
        }
    }

    bool close() override
    {
        // Like a device closed without a drain: what is queued is dropped from the model (it is
        // in the file already).
        if (!m_file)
            return true;
        // Limits the size to what the 32-bit fields can hold: the largest value plus 36 is
        // 0xfffffff7, so the RIFF size cannot wrap. Samples past the limit stay in the file,
        // uncounted by the header.
        const uint32_t data = m_dataBytes > 0xffffffffu - kHeaderBytes ? 0xffffffffu - kHeaderBytes
                                                                       : static_cast<uint32_t>(m_dataBytes);
        const uint32_t blockAlign = static_cast<uint32_t>(m_format.channels * (m_format.bits / 8));
        unsigned char header[kHeaderBytes];
        std::copy_n("RIFF", 4, header); // @0
        // The RIFF size leaves out its own 8 bytes of tag and size, hence 44 - 8 = 36: 1000 bytes
        // of samples give 1036 in a file of 1044.
        putLe32(header + 4, 36 + data); // @4: u32 RIFF size
        std::copy_n("WAVE", 4, header + 8); // @8
        std::copy_n("fmt ", 4, header + 12); // @12
        putLe32(header + 16, 16); // @16: u32 fmt size
        putLe16(header + 20, 1); // @20: u16 PCM
        putLe16(header + 22, static_cast<uint32_t>(m_format.channels)); // @22: u16 channels
        putLe32(header + 24, static_cast<uint32_t>(m_format.rateHz)); // @24: u32 rate
        putLe32(header + 28, static_cast<uint32_t>(m_format.rateHz) * blockAlign); // @28: u32 bytes/s
        putLe16(header + 32, blockAlign); // @32: u16 block align
        putLe16(header + 34, static_cast<uint32_t>(m_format.bits)); // @34: u16 bits per sample
        std::copy_n("data", 4, header + 36); // @36
        putLe32(header + 40, data); // @40: u32 data size
        // The order matters: header, stdio flush, then fsync, all before the rename below, so that
        // the final name does not appear before the complete contents were handed to the disk.
        bool ok = std::fseek(m_file, 0, SEEK_SET) == 0
            && std::fwrite(header, 1, sizeof header, m_file) == sizeof header && std::fflush(m_file) == 0
            && ::fsync(fileno(m_file)) == 0;
        // fclose() stands first in the condition so that the file is closed even when an earlier
        // step failed.
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (ok)
            ok = std::rename(m_tempName.c_str(), m_fileName.c_str()) == 0;
        // After any failure, the rename's included, the temporary file is removed and the
        // recording is lost with it.
        if (!ok) {
            qCWarning(lcAudio, "audio: cannot write %s", m_fileName.c_str());
            std::remove(m_tempName.c_str());
        }
        return ok;
    }

private:
    // For a failure inside open(): clearing m_file keeps the destructor's close() from finishing a
    // file that has no header space.
    void discard()
    {
        std::fclose(m_file);
        m_file = nullptr;
        std::remove(m_tempName.c_str());
    }

    // The model device plays bytesPerSecond out of its buffer while anything is queued.
    void updateQueue()
    {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - m_lastDrainUpdate).count();
        // Moved on at each call so that no stretch of time is drained twice.
        m_lastDrainUpdate = now;
        m_queuedBytes -= seconds * m_format.bytesPerSecond();
        // Time spent idle earns no credit: without the clamp, a pause would let a later burst
        // through unpaced.
        if (m_queuedBytes < 0)
            m_queuedBytes = 0;
    }

    // Sleeps between 1 and 20 ms, so callers must loop. The floor stops them spinning over a
    // fraction of a byte; the ceiling makes them measure again soon: 4096 bytes at 176400 per
    // second would take 23 ms and sleeps 20.
    void sleepFor(double bytes)
    {
        const double seconds = bytes / m_format.bytesPerSecond();
        const auto wait
            = std::chrono::duration<double>(seconds < 0.001 ? 0.001 : (seconds > 0.02 ? 0.02 : seconds));
        std::this_thread::sleep_for(wait);
    }

    AudioFormat m_format;
    bool m_fast = false;
    std::string m_fileName;
    std::string m_tempName;
    std::FILE* m_file = nullptr;
    // Sample bytes written, header excluded; 64 bits wide because it may outgrow the header's
    // field.
    uint64_t m_dataBytes = 0;
    // Fractional, so that the part of a byte drained between two close updates is not lost.
    double m_queuedBytes = 0;
    std::chrono::steady_clock::time_point m_lastDrainUpdate;
};

} // namespace

// "tune.wav" gives "tune.wav" for opening 1 and "tune-3.wav" for opening 3. A path without the
// suffix stays bare the first time and gains it later: "tune", then "tune-2.wav".
std::string wavFileNameForOpening(const std::string& path, int opening)
{
    if (opening <= 1)
        return path;
    const std::string suffix = ".wav";
    std::string stem = path;
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    return stem + "-" + std::to_string(opening) + suffix;
}

// Returns the highest number in use, 0 when there is none or the directory cannot be read. With
// tune.wav and tune-7.wav present it returns 7; gaps are not filled.
int lastWavOpeningOnDisk(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path whole(path);
    const std::string first = whole.filename().string();
    // The later openings' names: "<stem>-<n>.wav".
    const std::string later = fs::path(wavFileNameForOpening(path, 2)).filename().string();
    // Cuts "2.wav" off the sample name to leave the common start, such as "tune-".
    const std::string prefix = later.substr(0, later.size() - std::string("2.wav").size());
    fs::path dir = whole.parent_path();
    if (dir.empty())
        dir = ".";
    int last = 0;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        const std::string part = ".part";
        // An unfinished recording counts under its final name, so its number is not given out
        // again.
        if (name.size() > part.size() && name.compare(name.size() - part.size(), part.size(), part) == 0)
            name.resize(name.size() - part.size());
        if (name == first) {
            last = std::max(last, 1);
            continue;
        }
        // The length test guarantees at least one character between prefix and suffix, which
        // digits[0] below relies on.
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0
            || name.compare(name.size() - 4, 4, ".wav") != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        // Nine digits always fit an int, so std::stoi cannot overflow. A leading zero is refused
        // because such names are not produced here.
        if (digits.size() > 9 || digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            continue;
        last = std::max(last, std::stoi(digits));
    }
    return last;
}

std::unique_ptr<AudioBackend> openWavBackend(const AudioFormat& format, const std::string& path, bool fast)
{
    if (path.empty())
        return nullptr;
    int opening;
    {
        // Held over both the scan and the increment, so that two threads opening the same path get
        // different numbers.
        std::lock_guard<std::mutex> lock(g_openingsMutex);
        // Past every opening of this process and every file already there (an earlier run's).
        int& last = g_openings[path];
        // The remembered count still matters beside the scan: a recording that was deleted or
        // failed to close leaves no file, yet its number is not reused.
        last = std::max(last, lastWavOpeningOnDisk(path));
        opening = ++last;
    }
    auto backend = std::make_unique<WavBackend>();
    if (!backend->open(format, wavFileNameForOpening(path, opening), fast))
        return nullptr;
    return backend;
}
