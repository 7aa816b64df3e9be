// The read-ahead reader's read and seek state machine against the plain file bytes: the input
// gives a file size and a sequence of reads and seeks, and every byte delivered must equal the
// file's byte at that position (the decoder's reads of a tune go through exactly these calls).
#include "player/core/FileReader.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBufferSize = 32768; // two buffers of 16 KiB, the smallest the player accepts
constexpr uint32_t kLargestFile = 65535u * 3u;

uint8_t fileByte(uint32_t at)
{
    uint32_t x = at * 2654435761u;
    x ^= x >> 13;
    return static_cast<uint8_t>(x * 0x5bd1e995u >> 24);
}

// The bytes of the largest file, computed once: every input's file is a prefix of them.
const std::vector<char>& fileBytes()
{
    static const std::vector<char> bytes = [] {
        std::vector<char> all(kLargestFile);
        for (uint32_t i = 0; i < kLargestFile; ++i)
            all[i] = static_cast<char>(fileByte(i));
        return all;
    }();
    return bytes;
}

// One scratch file per process, removed when the process ends. An input's file is made from the
// last one by cutting it short or writing only the bytes it lacks.
class ScratchFile {
public:
    ScratchFile() { QFile(path_).open(QIODevice::WriteOnly | QIODevice::Truncate); }
    ~ScratchFile() { QFile::remove(path_); }
    const QString& path() const { return path_; }

    bool resize(uint32_t size)
    {
        if (size < size_) {
            if (!QFile::resize(path_, size))
                return false;
        } else if (size > size_) {
            QFile out(path_);
            const qint64 more = size - size_;
            if (!out.open(QIODevice::WriteOnly | QIODevice::Append)
                || out.write(fileBytes().data() + size_, more) != more)
                return false;
        }
        size_ = size;
        return true;
    }

private:
    QString path_ = QDir::tempPath() + QStringLiteral("/readahead_fuzz_%1.bin").arg(getpid());
    uint32_t size_ = 0;
};

// The reader of the whole run, as the player keeps one reader for every tune it plays. Each input
// starts it as a fresh one is: buffers not allocated yet, the smallest configured size, no pauses.
FileReader& theReader()
{
    static FileReader reader;
    static const bool paced
        = (reader.setPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0)), true);
    (void)paced;
    reader.setConfiguredBufferSize(kBufferSize);
    return reader;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // @0: u16 little-endian file size in units of 3 bytes (0 .. about 196 KB).
    const uint32_t fileSize = (uint32_t(data[0]) | uint32_t(data[1]) << 8) * 3u;
    static ScratchFile scratch;
    if (!scratch.resize(fileSize))
        return 0;
    const char* bytes = fileBytes().data();
    FileReader& reader = theReader();
    QFile file(scratch.path());
    if (!reader.start(&file))
        abort();
    long position = 0;
    static std::vector<char> got(70000);
    // Then 3 bytes an operation: kind, u16 little-endian argument.
    for (size_t at = 2; at + 3 <= size; at += 3) {
        const unsigned arg = data[at + 1] | unsigned(data[at + 2]) << 8;
        switch (data[at] % 4) {
        case 0: { // read up to arg bytes
            const int length = static_cast<int>(arg);
            const int n = reader.read(got.data(), length);
            const long expected = std::min<long>(length, static_cast<long>(fileSize) - position);
            if (n != expected)
                abort();
            if (n > 0 && std::memcmp(got.data(), bytes + position, static_cast<size_t>(n)) != 0)
                abort();
            position += n;
            // A read that asked for bytes at the end has seen the end (a read of 0 bytes has not).
            if (length > 0 && position == static_cast<long>(fileSize) && !reader.atEnd())
                abort();
            break;
        }
        case 1: // seek relative, -32768 .. 32767
            position = std::clamp<long>(position + static_cast<int16_t>(arg), 0, static_cast<long>(fileSize));
            if (!reader.seek(position))
                abort();
            break;
        case 2: // seek absolute, scaled over the file
            position = static_cast<long>(static_cast<uint64_t>(arg) * fileSize / 65535u);
            if (!reader.seek(position))
                abort();
            break;
        default: // a new buffer size while reading keeps the stream
            if (!reader.setBufferSize(arg % 2 ? kBufferSize : 2 * kBufferSize))
                abort();
            break;
        }
    }
    reader.stop();
    reader.freeBuffers();
    return 0;
}
