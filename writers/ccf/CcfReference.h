// The arithmetic a CCF picture's pixels go through on their way out, worked out here from the
// format's definitions so that the generator can write the image a decoder must give back: level
// tables, the tone table of the JPEG parts, the doubling of half-size planes, the patch layout
// and the two colour conversions.
#pragma once

#include "writers/ccf/Images.h"
#include "writers/ccf/JpegCoding.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ccfgen {

// Version-100 level expansion of n levels to 0..m − 1: (2 s (m − 1) + (n − 1)) div (2 (n − 1)).
std::vector<uint8_t> expansionTable(int levels, int range = 256);
// Version-101 level table of n levels: ⌊i × 255 / (n − 1) + 0.5⌋.
std::vector<uint8_t> levelTable(int levels);

// The 256-entry tone table of the JPEG parts for the tone parameter T (1000: identity; 2000: a
// fixed table; others: toneCurve).
std::array<uint8_t, 256> toneTable(int tone);
// The general rule: g(i) = ⌊256 (i / 256)^(1000 / T)⌋ + 1, entries rising by g's steps but at
// least 1, saturating at 255. At T = 2000 it gives the fixed table.
std::array<uint8_t, 256> toneCurve(int tone);
void applyTone(GreyImage& image, int tone);

// A w × h plane doubled by replication to exactly tw × th (tw is 2w or 2w + 1, th 2h or 2h + 1).
GreyImage doublePlane(const GreyImage& source, int targetWidth, int targetHeight);

// Patch image of n marked 8 × 8 blocks: r rows of blocks (a row at most 65500 pixels wide) and the
// block count raised to a multiple of r.
struct PatchLayout {
    long long rows;
    long long blocks;
};
PatchLayout patchLayout(long long markedBlocks);

// Colour conversions of three planes (Y or luminance, then the two chroma planes) into RGB.
RgbImage convertTable(const GreyImage& y, const GreyImage& cb, const GreyImage& cr); // mode 1
RgbImage convertFormula(const GreyImage& y, const GreyImage& a, const GreyImage& b); // mode 2
RgbImage unconverted(const GreyImage& p0, const GreyImage& p1, const GreyImage& p2); // other modes

// One pixel of each conversion, R, G, B.
std::array<int, 3> tablePixel(int y, int cb, int cr);
std::array<int, 3> formulaPixel(int y, int a, int b);

} // namespace ccfgen
