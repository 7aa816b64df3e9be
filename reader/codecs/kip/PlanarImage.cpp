// Creation, release and plane access of planar images. Sizes are computed in 64 bits and refused
// above the caps before anything is allocated, because widths and heights come from files.
#include "reader/codecs/kip/PlanarImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::int32_t kDefaultHeader[kKipHeaderWords] = { 0, 0, 512, 432, 8, 0, 1, 0, 0 };

// In error mode 2 the library ends the process on a failure, with the message and status given.
void failHard(const char* message, int status) noexcept
{
    if (kp_error_state().mode == 2) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(status);
    }
}

} // namespace

KipErrorState& kp_error_state() noexcept
{
    thread_local KipErrorState state;
    return state;
}

std::int32_t* kp_defaultheader() noexcept
{
    auto* header = new (std::nothrow) std::int32_t[kKipHeaderWords];
    if (header == nullptr) {
        kp_error_state().code = kKipAllocationFailed;
        failHard("kp_defaultheader : Malloc error", 5);
        return nullptr;
    }
    std::memcpy(header, kDefaultHeader, sizeof kDefaultHeader);
    return header;
}

void kp_free_header(std::int32_t* header) noexcept
{
    delete[] header;
}

std::uint64_t kp_plane_bytes(const std::int32_t* header) noexcept
{
    const std::int32_t width = header[kKipWidth];
    const std::int32_t height = header[kKipHeight];
    const std::int32_t depth = header[kKipDepth];
    if (width < 1 || height < 1 || width > kKipMaxSide || height > kKipMaxSide || depth < 1 || depth > 32)
        return 0;
    // Deeper samples fill whole bytes, so that every plane starts where the previous one ends.
    if (depth != 1 && depth % 8 != 0)
        return 0;
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Bilevel rows take whole bytes; deeper samples are packed without row padding.
    return depth == 1 ? h * (1 + (w - 1) / 8) : w * h * static_cast<std::uint64_t>(depth) / 8;
}

std::uint64_t kp_buffer_bytes(const std::int32_t* header) noexcept
{
    const std::int32_t planes = header[kKipPlanes];
    const std::uint64_t planeBytes = kp_plane_bytes(header);
    if (planeBytes == 0 || planes < 1 || planes > 4)
        return 0;
    const std::uint64_t total = planeBytes * static_cast<std::uint64_t>(planes);
    return total > kKipMaxBufferBytes ? 0 : total;
}

PlanarImage* kp_create(const std::int32_t* header) noexcept
{
    const std::uint64_t bytes = header == nullptr ? 0 : kp_buffer_bytes(header);
    PlanarImage* image = bytes == 0 ? nullptr : new (std::nothrow) PlanarImage;
    if (image != nullptr) {
        // Cleared, so that a plane a decoder leaves untouched reads the same on every run. A large
        // cleared block comes as fresh pages from the system, cleared when first written, so a
        // plane the decoder fills is not written twice.
        image->pixels = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
        if (image->pixels == nullptr) {
            delete image;
            image = nullptr;
        }
    }
    if (image == nullptr) {
        kp_error_state().code = kKipAllocationFailed;
        failHard("memory allocation error in function \"kp_create\".", 1);
        return nullptr;
    }
    std::memcpy(image->header, header, sizeof image->header);
    return image;
}

void kp_free(PlanarImage* image) noexcept
{
    if (image == nullptr)
        return;
    std::free(image->pixels);
    delete image;
}

std::uint8_t* kp_plane(PlanarImage* image, int n) noexcept
{
    if (n < 0 || n >= image->header[kKipPlanes]) {
        kp_error_state().code = kKipBadPlaneNumber;
        failHard("incorrect plane_no error in function \"kp_plane\".", 1);
        return nullptr;
    }
    const auto width = static_cast<std::uint64_t>(image->header[kKipWidth]);
    const auto height = static_cast<std::uint64_t>(image->header[kKipHeight]);
    const auto depth = static_cast<std::uint64_t>(image->header[kKipDepth]);
    return image->pixels + static_cast<std::uint64_t>(n) * ((depth * width + 7) / 8) * height;
}

std::int32_t* kp_header(PlanarImage* image) noexcept
{
    return image->header;
}
std::int32_t kp_width(const PlanarImage* image) noexcept
{
    return image->header[kKipWidth];
}
std::int32_t kp_height(const PlanarImage* image) noexcept
{
    return image->header[kKipHeight];
}
std::int32_t kp_depth(const PlanarImage* image) noexcept
{
    return image->header[kKipDepth];
}
std::int32_t kp_mode(const PlanarImage* image) noexcept
{
    return image->header[kKipMode];
}
std::int32_t kp_planes(const PlanarImage* image) noexcept
{
    return image->header[kKipPlanes];
}
