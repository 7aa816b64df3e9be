// Runs the conforming JBIG2 decoder (jbig2dec) over a file and reads back the page it writes.
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>
#include <string>
#include <vector>

// The page of a one-page JBIG2 file, or false with `error` saying why.
bool decodeWithOracle(const std::vector<uint8_t>& file, ccfgen::Bitmap& page, std::string& error);
