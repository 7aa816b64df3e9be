// JPEG streams for the picture fixtures, written and read back through libjpeg in memory: grey
// or RGB, baseline or progressive, with restart markers and a JFIF density when asked. The
// expected pixels of every JPEG part come from a direct decode of the very bytes written, so the
// lossy coding never blurs a comparison.
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ccfgen {

struct JpegOptions {
    int quality = 85;
    bool progressive = false;
    int restartRows = 0; // a restart marker every this many MCU rows; 0: none
    // JFIF density: unit 0 (aspect only), 1 (dots per inch) or 2 (dots per centimetre).
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
};

// Throw std::runtime_error with libjpeg's message when it fails.
std::vector<uint8_t> encodeGreyJpeg(const GreyImage& image, const JpegOptions& options = {});
std::vector<uint8_t> encodeRgbJpeg(const RgbImage& image, const JpegOptions& options = {});

// A direct decode of a stream: grey streams as one plane, all others as RGB; block smoothing off.
// A stream cut short ends as libjpeg ends it, with the rows it produced.
struct DecodedJpeg {
    bool ok = false;
    std::string error; // libjpeg's message when not ok
    int components = 0; // 1 or 3
    GreyImage planes[3]; // plane 0 only for grey; R, G, B for colour
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
};
DecodedJpeg decodeJpeg(const std::vector<uint8_t>& bytes);

} // namespace ccfgen
