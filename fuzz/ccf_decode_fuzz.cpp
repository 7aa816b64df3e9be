// Fuzz target for the CCF decode entry. The last byte chooses the flag (its low bit: 1 full colour,
// 0 the base frame as grey); the bytes before it are the picture. Pictures above a megapixel are
// passed over, so that the time goes into the coding rather than into clearing large planes. A
// decode either gives an image of the header's size with one or three planes, or null with the
// status 1, 2 or 4; the input is never written.
#include "support/FuzzCheck.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t { 1 } << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int flag = data[size - 1] & 1;
    const std::size_t length = size - 1;
    if (length >= 41) {
        const std::int64_t width = ccf_header_width(data);
        const std::int64_t height = ccf_header_height(data);
        if (width > 0 && height > 0 && static_cast<std::uint64_t>(width * height) > kMaxFuzzPixels)
            return 0;
    }
    const std::vector<std::uint8_t> before(data, data + length);
    ccf_clear_error_status();
    PlanarImage* image = ccf_decode_memory(data, length, flag);
    const int status = ccf_error_status();
    if (image == nullptr) {
        CHECK(status == kCcfStatusFailure || status == kCcfStatusNoMemory || status == kCcfStatusBadVersion
            || status == kCcfStatusTooLarge);
    } else {
        CHECK(kp_width(image) == ccf_header_width(data));
        CHECK(kp_height(image) == ccf_header_height(data));
        CHECK(kp_planes(image) == 1 || kp_planes(image) == 3);
        CHECK(flag == 1 || kp_planes(image) == 1);
        kp_free(image);
    }
    CHECK(std::vector<std::uint8_t>(data, data + length) == before);
    return 0;
}
