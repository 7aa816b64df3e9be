// The CCF picture: a base frame (the grey or luminance plane, see CcfFrame.h) and, for colour
// pictures, the layers of planes 1 and 2 behind it (CcfLayers.h), converted to RGB at the end
// (CcfColour.h). The 41-byte header, big-endian: @0 "DM", @2 four zero bytes, @6 version text
// "d.dd" (1.00 and 1.01 accepted), @10 S the base frame's length, @15 width, @19 height, @23 and
// @27 resolutions, @31..33 level bits, @38 colour mode (0 grey, 1 YCbCr by tables, 2 the decoder's
// space by formula, other values three planes unconverted), @39 and @40 the layer types of
// planes 1 and 2.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>
#include <cstdio>

// Pictures above this many pixels (16777216, e.g. 4096 x 4096) are refused before any image is
// made, with the status kCcfStatusTooLarge.
constexpr std::uint64_t kCcfMaxPixels = std::uint64_t { 1 } << 24;

// A new image (the caller frees it with kp_free), or null with the error status set: 1 bad or
// truncated data, 2 memory, 4 a version other than 1.00 and 1.01, 8 more than kCcfMaxPixels.
// flag 1 decodes in full colour as the colour mode says; 0 decodes the base frame only, as one
// grey plane. The data is only read.
PlanarImage* ccf_decode_memory(const std::uint8_t* data, std::uint64_t length, int flag) noexcept;
// The composition, with the colour mode given (0 for the base frame only).
PlanarImage* ccf_decode_layered(const std::uint8_t* data, std::uint64_t length, int colourMode) noexcept;

// Header accessors over the first 41 bytes: −1 when the version is not 1.00 or 1.01.
std::int32_t ccf_header_width(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_height(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_xres(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_yres(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_version(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_version_raw(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_layer1_type(const std::uint8_t* header) noexcept;
std::int32_t ccf_header_layer2_type(const std::uint8_t* header) noexcept;
std::uint32_t ccf_header_frame_size(const std::uint8_t* header) noexcept;

// Writes the error status to the stream: "error_status = MALLOC_FAILED!(2)" and the like; a
// picture too large names the limit: "error_status = TOO_LARGE!(8): more than 16777216 pixels, the
// most this decoder takes".
void ccf_report_error(std::FILE* stream = stderr) noexcept;
