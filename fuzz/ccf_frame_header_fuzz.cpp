// Fuzz target for the CCF frame header readers: the input is read as a frame by every reader. A
// frame whose lengths are accepted must have runs of exactly those lengths, and the stream must
// then stand inside the input.
#include "support/FuzzCheck.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfFrameHeader.h"
#include "reader/codecs/ccf/CcfStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ccf_clear_error_status();
    const int check = ccf_check_frame(data, size);
    CHECK(check >= -1 && check <= 1);
    CHECK((check == -1) == (ccf_error_status() == kCcfStatusBadVersion));

    std::uint32_t width = 0, height = 0;
    ccf_read_frame_header(data, size, &width, &height);
    std::uint8_t kind = 0;
    ccf_read_frame_kind(data, size, &kind);
    std::uint16_t params[3], counts[3];
    ccf_read_frame_params(data, size, params, counts);

    CcfFrameLengths frame;
    if (ccf_read_frame_lengths(data, size, &frame) == 0) {
        CHECK(check == 0);
        CHECK(frame.part0.size() == frame.lengths[0]);
        CHECK(frame.parts123.size()
            == std::uint64_t { frame.lengths[1] } + std::uint64_t { frame.lengths[2] } + frame.lengths[3]);
        CHECK(frame.part4.size() == frame.lengths[4]);
        CHECK(ccf_stream_position() <= size);
    }
    return 0;
}
