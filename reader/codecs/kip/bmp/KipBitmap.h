// Windows bitmap files (BMP) for the image library: a file or stream becomes a packed DIB (the
// 40-byte information header, its colour table and the pixel rows in one malloc'ed block, exactly
// as they follow the 14-byte file header in a file; every field little-endian), a packed DIB
// becomes a planar image and back, and a planar image is written straight to a BMP stream.
// Messages go to standard error; nothing here ends the process.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Results of the int functions below.
enum KipBitmapStatus : int {
    kKipBitmapOk = 0,
    kKipBitmapOpenFailed = 1, // kp_SaveBitmapFile: the file cannot be opened or written
    kKipBitmapAllocationFailed = 5,
    kKipBitmapUnsupportedDepth = 16, // a planar depth other than 1 or 8
    kKipBitmapNotConvertible = 18, // a plane count or pixel format that has no DIB form
    kKipBitmapShortWrite = 21,
};

// A packed DIB from the `size` bytes of a BMP file at `data`, or null. Release it with std::free.
// Information headers of another size than 40, widths or heights below 1 or above kKipMaxSide,
// and pixel arrays above kKipMaxBufferBytes are refused, and so is a picture larger than the file
// can hold: plain rows must all be there (the last may lack its padding), and run-length codes
// set at most 255 pixels per pair of bytes. RLE pixels are expanded into plain rows; codes that
// end before the last pixel load as far as they go, after "Warning: image file is short.", with
// *isShort (when given) set.
std::uint8_t* kp_LoadBitmapBytes(
    const std::uint8_t* data, std::size_t size, bool* isShort = nullptr) noexcept;
// The planar image of the BMP file at `data`, as kp_PackedDibToPlanar of kp_LoadBitmapBytes gives
// it, or null; plain rows are converted where they lie, without a DIB copy of them. With
// `refusal` given, the reason a file is refused goes there (one line, without its end) instead of
// standard error, for a caller that names the file with it.
PlanarImage* kp_LoadBitmapPlanar(const std::uint8_t* data, std::size_t size, bool* isShort = nullptr,
    std::string* refusal = nullptr) noexcept;
// The same as kp_LoadBitmapBytes from `stream` (positioned at "BM"), read up to the end of the picture's
// rows, or for run-length codes to the end of the stream.
std::uint8_t* kp_LoadBitmap(std::FILE* stream) noexcept;
// The same from a file; "-" reads standard input.
std::uint8_t* kp_LoadBitmapFile(const char* path) noexcept;
// Writes a packed DIB as a BMP file ("-": standard output): 0, or non-zero on failure.
int kp_SaveBitmapFile(const char* path, const std::uint8_t* dib) noexcept;

// A new planar image from a packed DIB and its pixel rows (`bits`), or null: more than 8 bits per
// pixel or a coloured table give three 8-bit planes, a grey table one 8-bit plane, and a 1-bit DIB
// whose two entries are each black or white one bilevel plane. RLE DIBs are refused.
PlanarImage* kp_DibToPlanar(const std::uint8_t* dib, const std::uint8_t* bits) noexcept;
// The same, with the rows found after the header and the colour table.
PlanarImage* kp_PackedDibToPlanar(const std::uint8_t* dib) noexcept;

// A new packed DIB of `image` in *dib (1 bit per pixel for bilevel images, 8 with a grey table for
// one 8-bit plane, 24 for three): a KipBitmapStatus; *dib is set only on success.
int kp_PlanarToDib(const PlanarImage* image, std::uint8_t** dib) noexcept;

// Writes `image` as a BMP file to `stream` (the caller opened it and closes it): a
// KipBitmapStatus. Refusals come before any byte is written.
int kp_WriteBitmap(std::FILE* stream, const PlanarImage* image) noexcept;
