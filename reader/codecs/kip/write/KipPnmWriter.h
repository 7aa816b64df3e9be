// Portable any-map files: P4 for bilevel images, P5 for one plane of depth 8, P6 for three planes
// of depth 8, each after a comment block naming the resolution in pixels per metre.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <cstdio>

// 0 when the image has a PNM form, else 16 (any other depth and plane count: a two-plane image
// has no pixmap form, and reading a third plane would run past its buffer), 11, 12 for sides
// outside 1..65535.
int kp_pnmRefusal(const PlanarImage* image) noexcept;
// Writes the file to the stream: 0, or 21 when a write came up short.
int kp_writePnm(std::FILE* stream, const PlanarImage* image) noexcept;
