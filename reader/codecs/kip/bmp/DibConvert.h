// Pixel converters between the rows of a DIB (bottom-up, padded to 4 bytes) and the planes of a
// planar image (top-down; bilevel rows packed least significant bit first with 1 for white). Each
// takes a packed DIB header with its colour table, its pixel rows, and an image whose header
// already gives the size, depth and planes; they return 0, or 18 when the image's form does not
// suit the converter.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// Palette DIBs: to one bilevel plane (1 where the entry's green byte is non-zero; 1 bit only), to
// one 8-bit plane (the entry's green byte at 1 bit, red byte at 4 and 8), or to three planes (red,
// green, blue). Indexes beyond the table take its last entry.
int dibToPlanar1(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;
int dibToPlanar4(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;
int dibToPlanar8(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;
// 16-bit pixels split by the colour masks into three planes, each channel widened to 8 bits by
// repeating its top bits below it (5 bits 10101 become 10101101).
int dibToPlanarMasked(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;
// Bytes blue, green, red (and an ignored fourth at 32 bits) into planes 2, 1, 0.
int dibToPlanar24(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;
int dibToPlanar32(const std::uint8_t* dib, const std::uint8_t* bits, PlanarImage* image) noexcept;

// Planar images into DIB rows; the header fields and the table are the caller's. 1 bit: each
// byte's bit order reversed; 8 bits: rows copied; 24 bits: planes 2, 1, 0 into bytes 0, 1, 2 of
// each pixel. Row padding is set to 0.
int planarToDib1(const PlanarImage* image, std::uint8_t* bits) noexcept;
int planarToDib8(const PlanarImage* image, std::uint8_t* bits) noexcept;
int planarToDib24(const PlanarImage* image, std::uint8_t* bits) noexcept;
