// The decode entry and the composition of base frame and layers. Sizes and lengths from the header
// are checked before anything is made: the frame must lie within the data and the picture within
// kCcfMaxPixels.
#include "reader/codecs/ccf/CcfDecode.h"

#include "reader/codecs/ccf/CcfColour.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfFrame.h"
#include "reader/codecs/ccf/CcfLayers.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Decodes a picture from memory into a PlanarImage. ccf_decode_memory chooses the colour mode and
// hands over to ccf_decode_layered, which validates the header, makes a one-plane image and
// decodes the base frame into it. For colour it then grows the image to three planes, runs the two
// layers from the end of the frame onwards and converts the result in place. Failures return null
// with the reason in the thread's error status, which ccf_report_error prints.
constexpr std::uint64_t kHeaderBytes = 41;
constexpr std::uint64_t kFrameHeadBytes = 65; // the header, the field at 41 and L0..L4
// Planes 1 and 2 that no layer writes (type 0) hold neutral chroma.
constexpr std::uint8_t kNeutralChroma = 128;

// Ties the image to kp_free, so each early return in ccf_decode_layered releases it.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

std::int32_t readBe32(const std::uint8_t* p)
{
    // The result is signed: a stored side of 2^31 or more comes out negative and fails the test
    // for sides below 1.
    return static_cast<std::int32_t>((std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16)
        | (std::uint32_t { p[2] } << 8) | p[3]);
}

bool versionAccepted(const std::uint8_t* header)
{
    const std::int32_t version = ccf_header_version_raw(header);
    return version == 100 || version == 101;
}

PlanarImage* failWith(int status)
{
    ccf_set_error_status(status);
    return nullptr;
}

// The base frame into plane 0; the image takes the frame's size and resolutions.
int decodeOneFrame(PlanarImage* image, std::uint64_t frameLength, const std::uint8_t* data)
{
    std::int32_t width = 0, height = 0, xres = 0, yres = 0;
    if (ccf_decode_frame(kp_width(image), kp_height(image), &width, &height, image->pixels, frameLength, data,
            &xres, &yres)
        != 0) {
        // A more specific status set earlier is kept. Either way the status is now nonzero, so
        // returning it signals failure.
        ccf_set_error_status(kCcfStatusFailure);
        return ccf_error_status();
    }
    // From here on the frame's own size counts: growing the image and converting its colours both
    // read these fields.
    image->header[kKipWidth] = width;
    image->header[kKipHeight] = height;
    image->header[kKipXResolution] = xres;
    image->header[kKipYResolution] = yres;
    return 0;
}

// Grows a one-plane image to three, planes 1 and 2 neutral.
bool growToThreePlanes(PlanarImage* image)
{
    // For a 4 × 2 picture planeBytes is 8: the block grows to 24 bytes and bytes 8 to 23 become
    // 128.
    const std::size_t planeBytes
        = static_cast<std::size_t>(kp_width(image)) * static_cast<std::size_t>(kp_height(image));
    // Grown in place where the allocator can, which keeps plane 0 where it is.
    auto* pixels = static_cast<std::uint8_t*>(std::realloc(image->pixels, 3 * planeBytes));
    // A failed realloc leaves the old block valid and still owned by the image, so image->pixels
    // is replaced only after this test.
    if (pixels == nullptr)
        return false;
    std::memset(pixels + planeBytes, kNeutralChroma, 2 * planeBytes);
    image->pixels = pixels;
    image->header[kKipPlanes] = 3;
    return true;
}

// The position is shared by both layer calls, so the second continues from where the first left
// it.
int decodeLayer(int type, const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane)
{
    switch (type) {
    case 1:
        return ccf_layer_jpeg_full(data, length, position, image, plane);
    case 2:
        return ccf_layer_jpeg_half(data, length, position, image, plane);
    case 3:
        return ccf_layer_block_map(data, length, position, image, plane);
    default:
        return 0; // no layer: the plane stays as it is and nothing is read
    }
}

} // namespace

std::int32_t ccf_header_version_raw(const std::uint8_t* header) noexcept
{
    // The text "1.01" gives 100 + 0 + 1 = 101; the separator at byte 7 is not looked at.
    return 100 * (header[6] - '0') + 10 * (header[8] - '0') + (header[9] - '0');
}

std::int32_t ccf_header_version(const std::uint8_t* header) noexcept
{
    return versionAccepted(header) ? ccf_header_version_raw(header) : -1;
}

std::int32_t ccf_header_width(const std::uint8_t* header) noexcept
{
    return versionAccepted(header) ? readBe32(header + 15) : -1;
}

std::int32_t ccf_header_height(const std::uint8_t* header) noexcept
{
    return versionAccepted(header) ? readBe32(header + 19) : -1;
}

std::int32_t ccf_header_xres(const std::uint8_t* header) noexcept
{
    return versionAccepted(header) ? readBe32(header + 23) : -1;
}

std::int32_t ccf_header_yres(const std::uint8_t* header) noexcept
{
    return versionAccepted(header) ? readBe32(header + 27) : -1;
}

std::int32_t ccf_header_layer1_type(const std::uint8_t* header) noexcept
{
    return header[39];
}

std::int32_t ccf_header_layer2_type(const std::uint8_t* header) noexcept
{
    return header[40];
}

std::uint32_t ccf_header_frame_size(const std::uint8_t* header) noexcept
{
    // Converted back to unsigned, so a length of 2^31 or more stays large and is caught by the
    // comparison with the data length.
    return static_cast<std::uint32_t>(readBe32(header + 10));
}

PlanarImage* ccf_decode_layered(const std::uint8_t* data, std::uint64_t length, int colourMode) noexcept
{
    // The length is tested before any header byte is read, and the version before the fields whose
    // accessors depend on it.
    if (data == nullptr || length < kHeaderBytes)
        return failWith(kCcfStatusFailure);
    if (!versionAccepted(data))
        return failWith(kCcfStatusBadVersion);
    const std::int32_t width = ccf_header_width(data);
    const std::int32_t height = ccf_header_height(data);
    if (width < 1 || height < 1)
        return failWith(kCcfStatusFailure);
    // Multiplied in 64 bits, as 65536 × 65536 would wrap to 0 in 32. Exactly 4096 × 4096 still
    // passes.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kCcfMaxPixels)
        return failWith(kCcfStatusTooLarge);
    const std::uint64_t frameLength = ccf_header_frame_size(data);
    // The frame length counts from byte 0, header included, which is why it can later serve as the
    // start of the layers.
    if (frameLength < kFrameHeadBytes || frameLength > length)
        return failWith(kCcfStatusFailure);

    std::int32_t* header = kp_defaultheader();
    if (header == nullptr)
        return failWith(kCcfStatusNoMemory);
    header[kKipWidth] = width;
    header[kKipHeight] = height;
    // Only the luminance plane is made at first, so a grey picture never pays for the other two.
    header[kKipPlanes] = 1;
    ImagePtr image(kp_create(header));
    kp_free_header(header);
    if (image == nullptr)
        return failWith(kCcfStatusNoMemory);
    // decodeOneFrame has already recorded the status.
    if (decodeOneFrame(image.get(), frameLength, data) != 0)
        return nullptr;
    if (colourMode == 0)
        return image.release();

    if (!growToThreePlanes(image.get()))
        return failWith(kCcfStatusNoMemory);
    std::uint64_t position = frameLength;
    // The layers must run in this order, and a failure in the first skips the second.
    if (decodeLayer(ccf_header_layer1_type(data), data, length, &position, image.get(), 1) != 0
        || decodeLayer(ccf_header_layer2_type(data), data, length, &position, image.get(), 2) != 0) {
        ccf_set_error_status(kCcfStatusFailure);
        return nullptr;
    }
    // Conversion comes last because it overwrites all three planes; the layers must be complete by
    // then. Other modes keep the planes unconverted.
    if (colourMode == 2)
        ccf_ycc_to_rgb(image.get());
    else if (colourMode == 1)
        ccf_ycc_to_rgb_table(image.get());
    // Ownership passes to the caller.
    return image.release();
}

PlanarImage* ccf_decode_memory(const std::uint8_t* data, std::uint64_t length, int flag) noexcept
{
    // Repeated from ccf_decode_layered because byte 38 is read here, before that function can
    // check.
    if (data == nullptr || length < kHeaderBytes)
        return failWith(kCcfStatusFailure);
    // The base frame alone is a grey picture whatever the colour mode says; the data stays as it is.
    const int colourMode = flag == 0 ? 0 : data[38];
    return ccf_decode_layered(data, length, colourMode);
}

void ccf_report_error(std::FILE* stream) noexcept
{
    // Reading the status does not clear it. A refused version has no case of its own and prints as
    // the bare number 4.
    const int status = ccf_error_status();
    switch (status) {
    case kCcfStatusNoMemory:
        std::fprintf(stream, "error_status = MALLOC_FAILED!(%d)\n", status);
        break;
    case kCcfStatusFailure:
        std::fprintf(stream, "error_status = OTHER_ERROR!(%d)\n", status);
        break;
    case kCcfStatusTooLarge:
        std::fprintf(stream,
            "error_status = TOO_LARGE!(%d): more than %llu pixels, the most this decoder takes\n", status,
            static_cast<unsigned long long>(kCcfMaxPixels));
        break;
    case kCcfStatusNone:
        std::fprintf(stream, "error_status = NO_ERROR?(%d)\n", status);
        break;
    default:
        std::fprintf(stream, "error_status = %d\n", status);
        break;
    }
}
