// JPEG streams inside CCF pictures, decoded from memory into planar images. A grey stream gives one
// plane; any other stream is converted to RGB and gives three (R, G, B in planes 0, 1, 2). The
// image's resolution words come from the JFIF density: dots per inch converted to pixels per metre,
// dots per centimetre × 100, else 0.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// What a caller accepts of a stream, checked against its header before any image is made.
struct CcfJpegFit {
    std::int32_t width = 0; // the exact output width asked, when above 0
    std::int32_t height = 0; // the exact output height asked, when above 0
    std::uint64_t maxPixels = 0; // a cap on width × height, when above 0
    int maxComponents = 3; // 1 refuses every stream that is not grey
};

// 0, 1 when the stream is refused (libjpeg failed, or it does not fit: status 1 then), 2 when the
// image could not be made (status 2). *out is set as soon as the image exists; on 1 the caller
// frees it, on 2 it is already freed and null. A stream cut short completes with the rows libjpeg
// made of what there was.
int ccf_jpeg_decode(PlanarImage** out, std::uint64_t length, const std::uint8_t* data) noexcept;
int ccf_jpeg_decode_fitting(
    PlanarImage** out, std::uint64_t length, const std::uint8_t* data, const CcfJpegFit& fit) noexcept;

// Decodes and copies the planes into the caller's planeCount buffers, each decoded width × decoded
// height bytes, provided width × height is at least that area and the stream has no more
// components than planeCount; else status 1 and nothing is copied. 0 or 1.
int ccf_jpeg_decode_into(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, int planeCount, std::uint8_t* const* planes, std::uint64_t length,
    const std::uint8_t* data) noexcept;
