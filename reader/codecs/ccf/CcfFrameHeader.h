// Readers of the CCF frame header and of the base frame's length table, run first by every frame
// decode. Fields are big-endian at fixed offsets from the start of the frame:
//   @0 "DM" magic and @6 version text (14-byte head), @14 one byte, @15 u32 width, @19 u32 height,
//   @23 u32 X resolution, @27 u32 Y resolution, @31..33 three one-byte parameters (kind first),
//   @34 u32 parameter, @38..40 three bytes, @41 u32 that must be 0, @45 L0, @49 L1, @53 L2,
//   @57 L3, @61 L4 (u32 each), then the runs: part 0 (L0), parts 1-3 (L1 + L2 + L3), u16 tone
//   value, part 4 (L4).
#pragma once

#include <cstdint>
#include <vector>

struct CcfFrameLengths {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t xResolution = 0;
    std::uint32_t yResolution = 0;
    std::uint16_t params[3] = {}; // @31..33
    std::uint32_t param34 = 0;
    std::uint32_t lengths[5] = {}; // L0..L4
    std::vector<std::uint8_t> part0;
    std::vector<std::uint8_t> parts123;
    std::uint16_t tone = 0;
    std::vector<std::uint8_t> part4;
};

// Width and height of a frame; 0, or 1 when the data ends before them.
int ccf_read_frame_header(
    const std::uint8_t* data, std::uint64_t length, std::uint32_t* width, std::uint32_t* height) noexcept;
// −1 (status 4) on a version of 99 or below, 1 when the field at @41 is not 0 or cannot be read,
// else 0. A frame is decoded only on 0.
int ccf_check_frame(const std::uint8_t* data, std::uint64_t length) noexcept;
// The header fields, lengths and runs of a base frame; 1 on a bad version, a non-zero field at @41,
// or lengths that run past the data (compared in 64 bits). The stream position then stands behind
// part 4: the bytes the frame occupied.
int ccf_read_frame_lengths(const std::uint8_t* data, std::uint64_t length, CcfFrameLengths* out) noexcept;
// The kind byte at @31; 1 when the data is shorter.
int ccf_read_frame_kind(const std::uint8_t* data, std::uint64_t length, std::uint8_t* kind) noexcept;
// The three one-byte parameters at @31..33 (16-bit outputs); the three table counts are cleared.
int ccf_read_frame_params(const std::uint8_t* data, std::uint64_t length, std::uint16_t params[3],
    std::uint16_t counts[3]) noexcept;
