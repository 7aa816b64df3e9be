// The bit-plane layer: an 8-bit plane carried as a stack of bilevel JBIG2 pages, one per bit.
// The plane stream, big-endian:
//   @0 u8 version (only 1 is decoded), @1 u8 N planes, @2 N × u32 stream lengths in plane order,
//   @2 + 4N the N JBIG2 files back to back, plane 0 (the most significant bit carried) first.
// Results are 0 for success and −1 for failure; no error status is set here.
#pragma once

#include "reader/codecs/jbig2/Jbig2Decoder.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// Decodes a plane stream of `length` bytes into plane 0 of *image. With P planes decoded, plane i
// becomes bit P − 1 − i of every pixel of an 8-bit target; a 1-bit target takes one plane, bit
// for bit. Refused (−1): a version other than 1 (with the message "Now nonsupport!!" on standard
// error), lengths that run past the stream, more planes than `limit` (or more than one for a
// 1-bit target), a limit outside 1..8, a page whose size differs from the target's. Without a
// target (*image null) a one-plane 8-bit image of the first page's size is made and stored there.
int jbig2_planes_decode(
    const std::uint8_t* stream, std::uint64_t length, PlanarImage** image, int limit) noexcept;
// The same into an 8-bit plane of width × height bytes (rows unpadded) that need not be cleared
// first: the first page decoded stores its bit and clears the others, later pages add theirs, and
// a stream of no pages clears the plane. Refused as above (a page of another size included); a
// page that fails leaves the plane partly written.
int jbig2_planes_decode_into(const std::uint8_t* stream, std::uint64_t length, std::uint32_t width,
    std::uint32_t height, std::uint8_t* plane, int limit) noexcept;
// One JBIG2 file into bit 7 − index of the target (index 8 sets no bit of an 8-bit target).
int jbig2_decode_plane(
    const std::uint8_t* data, std::uint64_t length, PlanarImage** image, int index) noexcept;
int jbig2_decode_bilevel(const std::uint8_t* data, std::uint64_t length, PlanarImage** image) noexcept;
// Moves the decoded page of an open decoder into the target (made when *image is null).
int jbig2_page_to_plane(Jbig2Decoder* decoder, PlanarImage** image, int index) noexcept;
// Adds 2^bit (nothing for a bit outside 0..7) to every byte of an 8-bit plane of width × height
// whose pixel is set in the packed, most-significant-bit-first bitmap.
void jbig2_expand_bits(std::uint32_t width, std::uint32_t height, std::uint8_t* plane, int bit,
    std::uint32_t stride, const std::uint8_t* bitmap) noexcept;
// Stores 2^bit (0 for a bit outside 0..7) into every byte whose pixel is set, and 0 into the others.
void jbig2_store_bits(std::uint32_t width, std::uint32_t height, std::uint8_t* plane, int bit,
    std::uint32_t stride, const std::uint8_t* bitmap) noexcept;
