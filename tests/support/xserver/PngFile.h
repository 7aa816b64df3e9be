// Screen pixels written as a PNG file (8-bit RGB, no interlace), for the shell tests' screenshots:
// zlib compresses, nothing else is needed. The file is written under a temporary name and renamed.
#pragma once

#include "XScreen.h"

#include <string>

// False with the reason in `error` when the file could not be written; a file of that name that
// was there before is then left as it was.
bool writePngFile(const ScreenImage& image, const std::string& path, std::string& error);
