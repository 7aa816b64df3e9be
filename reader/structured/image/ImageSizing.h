// How large a picture is laid out: small pictures are magnified by the settings factor, large
// ones reduced to fit the view (less 30 pixels along its height for the bars), both sides
// exchanged when the device is held sideways. UI thread.
#pragma once

#include "reader/engine/state/ReaderEngine.h"

#include <cstdint>

struct ImageViewRules {
    int magnification = 1; // the settings factor; a value below 1 counts as 1
    bool fit = true; // reduce pictures larger than the view
    int viewWidth = 480; // the view held upright
    int viewHeight = 640;
    bool sideways = false; // the device is held sideways
    bool smallBoxUpright = true; // the small-picture box stands 336 wide by 256 high
};

// The rules from the engine's settings and view.
ImageViewRules currentImageViewRules();

// Writes the reduced size into target when the picture is larger than the room; leaves the
// target alone otherwise or when fitting is off.
void fitImageToView(const ImageViewRules& rules, int width, int height, int* targetWidth, int* targetHeight);
// True when the picture lies within the small-picture box (inclusive).
bool isSmallImage(const ImageViewRules& rules, int width, int height);
// A side clamped into the 16-bit range the layout keeps.
std::int16_t clampSide(long long side);
