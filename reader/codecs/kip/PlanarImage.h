// The planar image record of the image library: a nine-word header and one pixel buffer holding the
// planes one after another, rows unpadded. The decoders make these records and their callers free
// them with kp_free. The library's error words live per thread (KipErrorState below).
#pragma once

#include <cstddef>
#include <cstdint>

// Header words, in this order: two leading words (0 in every decoded image), width, height, depth
// (bits per sample: 8 for sample planes, 1 for bilevel images), mode (0), planes, X and Y
// resolution in pixels per metre (0 when unknown).
enum : int {
    kKipWord0 = 0,
    kKipWord1 = 1,
    kKipWidth = 2,
    kKipHeight = 3,
    kKipDepth = 4,
    kKipMode = 5,
    kKipPlanes = 6,
    kKipXResolution = 7,
    kKipYResolution = 8,
    kKipHeaderWords = 9,
};

struct PlanarImage {
    std::int32_t header[kKipHeaderWords] = {};
    // Owned, planes × plane size bytes, from the C library's allocator (calloc, realloc to grow).
    std::uint8_t* pixels = nullptr;
};

// Error codes kept in the library's error word.
enum KipError : int {
    kKipNoError = 0,
    kKipAllocationFailed = 5, // also: a header whose sizes are refused before allocating
    kKipBadPlaneNumber = 14,
};

// Images larger than this are refused before any allocation: a side of 65535 pixels and a buffer
// of 256 MiB hold a full 2480 × 3508 colour page many times over.
constexpr std::int32_t kKipMaxSide = 65535;
constexpr std::uint64_t kKipMaxBufferBytes = 256u << 20;

// The last error code and the error mode (0 at start). In mode 2 a failing core function writes
// its message to standard error and ends the process; in any other mode it returns null.
struct KipErrorState {
    int code = kKipNoError;
    int mode = 0;
};
KipErrorState& kp_error_state() noexcept;

// A new header holding the default {0, 0, 512, 432, 8, 0, 1, 0, 0}; release it with
// kp_free_header. Null with error code 5 when it cannot be allocated.
std::int32_t* kp_defaultheader() noexcept;
void kp_free_header(std::int32_t* header) noexcept;

// Plane and buffer sizes of a header, in 64 bits; 0 when the header is refused (a side below 1 or
// above kKipMaxSide, a depth other than 1, 8, 16, 24 or 32, planes outside 1..4, a buffer above
// kKipMaxBufferBytes).
std::uint64_t kp_plane_bytes(const std::int32_t* header) noexcept;
std::uint64_t kp_buffer_bytes(const std::int32_t* header) noexcept;

// A new image whose header is copied from `header` and whose buffer is cleared; null with error
// code 5 when the header is refused or memory runs out. The header stays the caller's.
PlanarImage* kp_create(const std::int32_t* header) noexcept;
void kp_free(PlanarImage* image) noexcept;

// Plane n, or null with error code 14 when n is outside 0..planes − 1.
std::uint8_t* kp_plane(PlanarImage* image, int n) noexcept;
std::int32_t* kp_header(PlanarImage* image) noexcept;
std::int32_t kp_width(const PlanarImage* image) noexcept;
std::int32_t kp_height(const PlanarImage* image) noexcept;
std::int32_t kp_depth(const PlanarImage* image) noexcept;
std::int32_t kp_mode(const PlanarImage* image) noexcept;
std::int32_t kp_planes(const PlanarImage* image) noexcept;
