// The front end of plane streams in CCF pictures: a plane stream decoded into one or more 8-bit
// target planes of width × height bytes, either as one page per bit (stream plane 0 in the
// highest bit used) or as one packed page whose rows interleave B bit planes.
#pragma once

#include <cstdint>

// planes: the n target planes; bitsPerPlane: b[0..n−1], B their sum (1 to 8); planeOfBit and
// positionOfBit: for each bit k of B, its target plane (0..n−1) and bit position (0..7).
//
// Packed (the stream holds one page and B is above 1): the page is width pixels wide and B × height
// rows high, row y of bit k at page row y × B + k; every target is cleared, then 2^q[k] is added to
// each pixel of plane p[k] whose bit k is set. Otherwise the stream's N pages go into the low N bits
// of the one target (N must not exceed B; only one target plane is allowed), the others cleared.
// Every target pixel is written: the targets need not be cleared first. On success width and
// height are written to the outputs and 0 is returned; on failure 1, with the targets untouched
// when the stream or the arguments are refused before decoding. No error status is set.
int ccf_decode_plane_layer(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, int planeCount, std::uint8_t* const* planes, const int* bitsPerPlane,
    const int* planeOfBit, const int* positionOfBit, std::uint64_t length,
    const std::uint8_t* stream) noexcept;

// Sets width × height bytes of a plane to value.
void ccf_fill_plane(
    std::int32_t width, std::int32_t height, std::uint8_t* plane, std::uint8_t value) noexcept;
