// Colour conversion of decoded CCF pictures, in place on planes 0, 1 and 2: YCbCr through nine
// linear tables (colour mode 1) and the decoder's own luminance-chroma space by an integer formula
// (colour mode 2). Every division truncates toward zero; results are clamped to 0..255.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

// Both return 0; an image with fewer than three planes is left as it is.
int ccf_ycc_to_rgb_table(PlanarImage* image) noexcept;
int ccf_ycc_to_rgb(PlanarImage* image) noexcept;
