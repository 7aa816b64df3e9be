// Pictures of the open book decoded into page images: PNG and JPEG by Qt's image readers
// straight out of the container entry, CCF read whole and decoded by the codecs, its planes packed
// into a 16-bit (RGB565) image. UI thread.
#pragma once

#include "reader/structured/image/PageImage.h"

#include <cstddef>
#include <cstdint>

class QIODevice;
struct PlanarImage;

// Decodes from `device` with Qt's reader for `format` ("PNG", "JPEG"): header width and height
// from the picture, bits per sample 16, planes 1, one-bit flag for a depth-1 picture. Null on
// any failure.
PageImagePtr decodeQtImage(QIODevice* device, const char* format);
// A CCF picture held whole in memory; null when it does not decode.
PageImagePtr decodeCcfBytes(const std::uint8_t* data, std::size_t size);
// A planar picture (one grey plane or R, G, B planes of 8-bit samples) packed as RGB565.
QImage packPlanarImage(const PlanarImage& planar);

// The named entry of the open book. Null on any failure.
PageImagePtr decodePngImage(const char* entryName);
PageImagePtr decodeJpegImage(const char* entryName);
PageImagePtr decodeCcfImage(const char* entryName);
PageImagePtr decodeImage(int type, const char* entryName);
