// The JPEG streams of the fixture corpus, for the decoder's JPEG glue: grey and RGB, baseline
// and progressive, with restart markers, cut short, and with each kind of JFIF density. Beside
// each, the planes of a direct libjpeg decode of the same bytes and the resolution words the
// density gives.
#pragma once

#include "writers/ccf/JpegCoding.h"

#include <string>
#include <vector>

namespace ccfgen {

struct JpegFixture {
    std::string name; // below the corpus folder, without extension
    std::vector<uint8_t> bytes;
    DecodedJpeg decoded;
    // Resolution words: unit 1 (dots per inch) as pixels per metre, rounded; unit 2 (dots per
    // centimetre) × 100; any other unit 0.
    long xResolution = 0;
    long yResolution = 0;
};

std::vector<JpegFixture> jpegFixtures();

// Pixels per metre of a density in dots per inch: dpi × 100 / 2.54, rounded to nearest.
long dotsPerInchToPerMetre(int dotsPerInch);

} // namespace ccfgen
