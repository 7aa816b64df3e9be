// Reading and writing the portable bitmap (P1, P4) and greymap (P2, P5) files the generator takes,
// and the expected images it writes (always the binary forms P4, P5 and the pixmap P6, maxval 255).
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ccfgen {

std::vector<uint8_t> writePbm(const Bitmap& bitmap);
std::vector<uint8_t> writePgm(const GreyImage& image);
std::vector<uint8_t> writePpm(const RgbImage& image); // P6, maxval 255

// False with `error` set to a reason when the bytes are not such a file of at most `maxPixels`
// pixels. A greymap of another maxval keeps its values as they are (no scaling).
bool readPbm(
    const std::vector<uint8_t>& bytes, Bitmap& out, std::string& error, long long maxPixels = 1 << 26);
bool readPgm(
    const std::vector<uint8_t>& bytes, GreyImage& out, std::string& error, long long maxPixels = 1 << 26);

} // namespace ccfgen
