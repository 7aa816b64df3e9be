// The frame header and length-table readers over the CCF byte stream.
#include "reader/codecs/ccf/CcfFrameHeader.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfStream.h"

#include <new>

namespace {

// Both offsets count from the first byte of the frame, so a skip by them needs the stream still at
// its start, not behind the head.
constexpr std::uint64_t kKindOffset = 31;
constexpr std::uint64_t kCheckOffset = 41;

int readU32(std::uint32_t* out) noexcept
{
    return ccf_stream_read(out, 4, 4);
}

int readU16(std::uint16_t* out) noexcept
{
    return ccf_stream_read(out, 2, 2);
}

int readU8Into16(std::uint16_t* out) noexcept
{
    return ccf_stream_read(out, 1, 2);
}

// Copies a run of n bytes after checking it against what is left, so that no length from the file
// sizes a buffer before it is known to be there.
int copyRun(std::uint64_t n, std::vector<std::uint8_t>* out) noexcept
{
    // The test is made in 64 bits, before n is narrowed to size_t. An empty run passes and leaves
    // an empty vector.
    if (n > ccf_stream_remaining())
        return 1;
    // The function is noexcept, so an exception from assign has to end here or the program would
    // be terminated.
    try {
        out->assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    return ccf_stream_copy(n, out->data());
}

} // namespace

int ccf_read_frame_header(
    const std::uint8_t* data, std::uint64_t length, std::uint32_t* width, std::uint32_t* height) noexcept
{
    ccf_stream_open_read(length, data);
    // The 14-byte head and one more byte are passed over, which puts the stream at @15, the width.
    ccf_stream_skip_head();
    ccf_stream_skip(1);
    if (readU32(width) != 0 || readU32(height) != 0)
        return 1;
    return 0;
}

int ccf_check_frame(const std::uint8_t* data, std::uint64_t length) noexcept
{
    ccf_stream_open_read(length, data);
    int version = 0;
    if (ccf_parse_version(data, length, &version) != 0)
        return -1;
    // The skip has no result to test here; when the data ends before @41, the read that follows is
    // what fails.
    ccf_stream_skip(kCheckOffset);
    std::uint32_t field = 0;
    if (readU32(&field) != 0)
        return 1;
    return field != 0 ? 1 : 0;
}

int ccf_read_frame_lengths(const std::uint8_t* data, std::uint64_t length, CcfFrameLengths* out) noexcept
{
    ccf_stream_open_read(length, data);
    int version = 0;
    if (ccf_parse_version(data, length, &version) != 0)
        return 1;
    ccf_stream_skip_head();
    ccf_stream_skip(1);
    if (readU32(&out->width) != 0 || readU32(&out->height) != 0 || readU32(&out->xResolution) != 0
        || readU32(&out->yResolution) != 0)
        return 1;
    for (std::uint16_t& param : out->params) {
        if (readU8Into16(&param) != 0)
            return 1;
    }
    if (readU32(&out->param34) != 0)
        return 1;
    // The parameter at @34 ends at @38, and three bytes more lead to @41. This is the field
    // ccf_check_frame tests, so a non-zero value is refused here even without that call.
    ccf_stream_skip(3);
    std::uint32_t field = 0;
    if (readU32(&field) != 0 || field != 0)
        return 1;
    for (std::uint32_t& runLength : out->lengths) {
        if (readU32(&runLength) != 0)
            return 1;
    }
    // Widening the first operand makes the whole sum 64-bit. In 32 bits, L1 = 4294967295 and L2 =
    // 2 would wrap to 1, copyRun would accept it, and the block mask decoder would then step L1
    // bytes into a one-byte run.
    const std::uint64_t middle = std::uint64_t { out->lengths[1] } + out->lengths[2] + out->lengths[3];
    // The order is that of the file: the tone value lies between the middle run and part 4, and is
    // read even when part 4 is empty.
    if (copyRun(out->lengths[0], &out->part0) != 0 || copyRun(middle, &out->parts123) != 0
        || readU16(&out->tone) != 0 || copyRun(out->lengths[4], &out->part4) != 0)
        return 1;
    return 0;
}

int ccf_read_frame_kind(const std::uint8_t* data, std::uint64_t length, std::uint8_t* kind) noexcept
{
    ccf_stream_open_read(length, data);
    ccf_stream_skip(kKindOffset);
    return ccf_stream_read_byte(kind);
}

int ccf_read_frame_params(
    const std::uint8_t* data, std::uint64_t length, std::uint16_t params[3], std::uint16_t counts[3]) noexcept
{
    ccf_stream_open_read(length, data);
    int version = 0;
    if (ccf_parse_version(data, length, &version) != 0)
        return 1;
    ccf_stream_skip(kKindOffset);
    for (int i = 0; i < 3; ++i) {
        counts[i] = 0;
        if (readU8Into16(&params[i]) != 0)
            return 1;
    }
    return 0;
}
