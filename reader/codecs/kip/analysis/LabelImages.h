// Region labelling of planar images: checks the image (8 bits per sample, mode 0, the rectangle
// inside it) and labels one plane or all planes of a rectangle (see RegionLabelling.h), or makes a
// 3-plane picture of the labels for viewing. Results are 0 or the error status after a failure
// (1 for a refused image or rectangle, 2 when memory ran out).
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// The plane index is taken modulo the image's plane count. labels holds W × H entries.
int label_image_plane_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept;
int label_image_plane_4(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept;
int label_image_plane_8_compact(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept;
int label_image_plane_4_compact(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, std::uint32_t* labels, std::uint32_t* regionCount) noexcept;
// All planes with 8 neighbours, thresholds holding one entry per plane.
int label_image_planes_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, const int* thresholds, std::uint32_t* labels, std::uint32_t* regionCount) noexcept;

// A new W × H image of 8 bits and 3 planes holding each pixel's root index: plane 0 bits 0-7,
// plane 1 bits 8-15, plane 2 bits 16-23 (higher bits are not shown). *out is null on failure;
// the caller frees the image with kp_free.
int label_map_image_8(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, PlanarImage** out) noexcept;
int label_map_image_4(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, int plane, int threshold, PlanarImage** out) noexcept;
int label_map_image_planes(const PlanarImage* image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
    std::int32_t y1, const int* thresholds, PlanarImage** out) noexcept;
int label_map_image_8_whole(const PlanarImage* image, int plane, int threshold, PlanarImage** out) noexcept;
int label_map_image_4_whole(const PlanarImage* image, int plane, int threshold, PlanarImage** out) noexcept;
