// Stores a planar image in a file whose format follows from its name: the library's raw format,
// PNM, BMP/DIB or JPEG, optionally compressed as it is written (gzip, or the LZW of ".Z" files),
// or written to standard output. Messages go to standard error; in error mode 2 (kp_error_state)
// a failure ends the process with status 1 after its message.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// Formats and compressions a name asks for.
enum KipFileFormat : int { kKipFormatRaw = 1, kKipFormatPnm = 2, kKipFormatBmp = 3, kKipFormatJpeg = 4 };
enum KipCompression : int { kKipCompressNone = 0, kKipCompressZ = 1, kKipCompressGzip = 2 };

// What kp_write does with an existing file: 0 overwrites it silently (the start value), 1 refuses
// and ends the process with status 1, any other value asks on the terminal. Per thread, beside the
// error state.
int& kp_overwrite_mode() noexcept;

// Writes `image` to `fileName`: 0, or the error code (also left in the error state): 1 no name,
// or the output is refused (a folder, a FIFO, a device, an input of the tool) or could not be
// created, 4 an existing file not to be overwritten, 5 memory, 11, 12, 14 or 16 the format cannot
// hold the image (refused before the output is created), 20 the compressor could not start, 21 a
// write, flush or close failed.
//
// The name: a trailing ".Z" asks for the LZW compression of ".Z" files, ".z" or ".gz" for gzip;
// without it, what remains gives the format. "-", or "-" followed directly by one of the
// extensions below, is standard output. The extension, in any case: ".pbm", ".pgm", ".ppm",
// ".pnm" PNM; ".bmp", ".dib" BMP; ".jpg", ".jpeg" JPEG; any other raw. The file named is the
// only one written: the bytes go to a new file beside it that takes its place once whole, so a
// failure leaves an existing file as it was, and a folder, a FIFO, a device or an input of the
// tool is refused as the output (platform/outputfile/OutputFile.h). `jpegParameter` is kept for
// callers; the JPEG writer uses libjpeg's default quality.
int kp_write(const char* fileName, PlanarImage* image, int jpegParameter) noexcept;

// Fills an existing nine-word header with the default header {0, 0, 512, 432, 8, 0, 1, 0, 0};
// nothing for a null header.
void kp_resetHeader(std::int32_t* header) noexcept;
