// Reading and writing of the CCF byte stream. Numbers are big-endian in the stream; the objects
// ccf_stream_read fills are little-endian in memory, as on every host the decoder runs on.
#include "reader/codecs/ccf/CcfStream.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <cstring>

namespace {

// Reading and writing share this state and its one position, so opening either side restarts the
// other and the two cannot be interleaved. The version lives here too and is kept across opens.
CcfStreamState& stream() noexcept
{
    return ccf_context().stream;
}

// The ten bytes of signature and version plus the four-byte length that ccf_write_head puts out.
constexpr std::uint64_t kHeadBytes = 14;

} // namespace

void ccf_stream_open_read(std::uint64_t length, const std::uint8_t* buffer) noexcept
{
    // The buffer is not copied, so it must outlive the reads. A null one gets length 0, which
    // makes every byte read fail before it is touched.
    stream().readBuffer = buffer;
    stream().readLength = buffer == nullptr ? 0 : length;
    stream().position = 0;
}

int ccf_stream_read_byte(std::uint8_t* out) noexcept
{
    CcfStreamState& s = stream();
    if (s.position >= s.readLength)
        return 1;
    *out = s.readBuffer[s.position++];
    return 0;
}

int ccf_stream_read(void* out, int n, int size) noexcept
{
    if (n < 0 || size < 0 || n > size)
        return 1;
    auto* object = static_cast<std::uint8_t*>(out);
    // Clears the high-order bytes that the stream does not supply. Bytes 1, 2 read into a 4-byte
    // object become 2, 1, 0, 0 in memory, the value 258.
    std::memset(object + n, 0, static_cast<std::size_t>(size - n));
    for (int i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        // On a short stream the bytes already read stay consumed and the object is partly filled.
        if (ccf_stream_read_byte(&byte) != 0)
            return 1;
        object[n - 1 - i] = byte; // little-endian object: significance n − 1 − i at that offset
    }
    return 0;
}

int ccf_stream_copy(std::uint64_t n, std::uint8_t* out) noexcept
{
    // Checked as a whole, so a refused copy moves neither the position nor any byte.
    if (n > ccf_stream_remaining())
        return 1;
    if (n > 0)
        std::memcpy(out, stream().readBuffer + stream().position, n);
    stream().position += n;
    return 0;
}

void ccf_stream_skip(std::uint64_t n) noexcept
{
    CcfStreamState& s = stream();
    // Stops at the largest value instead of wrapping back into the buffer. The position may pass
    // the end, after which reads fail.
    s.position = n > UINT64_MAX - s.position ? UINT64_MAX : s.position + n;
}

void ccf_stream_skip_head() noexcept
{
    ccf_stream_skip(kHeadBytes);
}

std::uint64_t ccf_stream_position() noexcept
{
    return stream().position;
}

std::uint64_t ccf_stream_remaining() noexcept
{
    const CcfStreamState& s = stream();
    // A skip can leave the position beyond the length, where the subtraction would wrap.
    return s.position >= s.readLength ? 0 : s.readLength - s.position;
}

// "1.01" gives 100 + 0 + 1 = 101. A null buffer or one under 10 bytes gives 0 and is refused.
int ccf_parse_version(const std::uint8_t* buffer, std::uint64_t length, int* out) noexcept
{
    // @6, @8, @9: the digits of "d.dd"; the dot at @7 is not looked at.
    int value = 0;
    if (buffer != nullptr && length >= 10)
        value = 100 * (buffer[6] - '0') + 10 * (buffer[8] - '0') + (buffer[9] - '0');
    *out = value;
    // The caller gets the value even on refusal, but the shared version keeps what it held before.
    if (value <= 99) {
        ccf_set_error_status(kCcfStatusBadVersion);
        return 1;
    }
    stream().version = value;
    return 0;
}

bool ccf_version_above_100() noexcept
{
    return stream().version > 100;
}

void ccf_stream_open_write(std::uint64_t capacity, std::uint8_t* buffer) noexcept
{
    stream().writeBuffer = buffer;
    stream().writeCapacity = buffer == nullptr ? 0 : capacity;
    stream().position = 0;
}

int ccf_stream_write_byte(std::uint8_t value) noexcept
{
    CcfStreamState& s = stream();
    if (s.position >= s.writeCapacity)
        return 1;
    s.writeBuffer[s.position++] = value;
    return 0;
}

int ccf_stream_write(std::uint32_t value, int n) noexcept
{
    if (n < 0 || n > 4)
        return 1;
    // Most significant byte first: 258 in two bytes is written as 1, 2. Bytes of the value above
    // the n lowest are dropped.
    for (int i = n - 1; i >= 0; --i) {
        if (ccf_stream_write_byte(static_cast<std::uint8_t>(value >> (8 * i))) != 0)
            return 1;
    }
    return 0;
}

int ccf_stream_write_bytes(std::uint64_t n, const std::uint8_t* data) noexcept
{
    // Bytes that still fit are written before a full buffer is reported.
    for (std::uint64_t i = 0; i < n; ++i) {
        if (ccf_stream_write_byte(data[i]) != 0)
            return 1;
    }
    return 0;
}

void ccf_set_version_100() noexcept
{
    stream().version = 100;
}
void ccf_set_version_101() noexcept
{
    stream().version = 101;
}
int ccf_get_version() noexcept
{
    return stream().version;
}

int ccf_write_head(std::uint32_t length, std::uint64_t capacity, std::uint8_t* buffer) noexcept
{
    ccf_stream_open_write(capacity, buffer);
    // The version must be set beforehand, since its three digits go into the head: 101 becomes
    // "1.01", the form ccf_parse_version reads.
    const int version = stream().version;
    const std::uint8_t head[10] = { 'D', 'M', 0, 0, 0, 0, static_cast<std::uint8_t>('0' + version / 100 % 10),
        '.', static_cast<std::uint8_t>('0' + version / 10 % 10),
        static_cast<std::uint8_t>('0' + version % 10) };
    if (ccf_stream_write_bytes(sizeof head, head) != 0)
        return 1;
    // The length is written as given, at offset 10, and leaves the position at 14, ready for what
    // follows the head.
    return ccf_stream_write(length, 4);
}
