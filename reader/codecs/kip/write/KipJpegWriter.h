// Planar images as baseline JPEG files through libjpeg: one grey plane or three planes (red,
// green, blue), libjpeg's default tables and quality, the density in dots per inch taken from
// the image's resolution words.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdio>

// The writer's checks in order: 0 when it takes the image, else 18 for a depth other than 8, 11
// for a width below 1, 12 for a height below 1, 14 for planes neither 1 nor 3.
int kp_jpegRefusal(const PlanarImage* image) noexcept;
// Compresses the image into the stream, in blocks of 4096 bytes: 0, a refusal code (nothing is
// written then), 5 when the row buffer could not be made, or 21 when libjpeg reported an error
// (a block not written whole among them; libjpeg's message goes to standard error).
int kp_writeJpeg(std::FILE* destination, const PlanarImage* image) noexcept;
