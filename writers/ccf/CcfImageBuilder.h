// Builds a whole CCF picture: the base frame and, for colour, the layer blocks of planes 1 and 2,
// with the images a decoder must give back: the RGB picture of a full decode and the grey plane
// of a base-frame decode.
//
// Layer types: 1 a full-size grey JPEG; 2 a half-size grey JPEG doubled by replication; 3 a map of
// 16 × 16 blocks, a type-2 layer, and a JPEG of full-resolution patches for the marked blocks in
// strips of 16 rows; 0 nothing (the plane is not written).
#pragma once

#include "writers/ccf/CcfFrameBuilder.h"

#include <cstdint>
#include <vector>

namespace ccfgen {

struct CcfLayerPlan {
    int type = 0;
    int markPercent = 40; // type 3: share of 16 × 16 blocks replaced by patches
    int stripBlocks = 2; // type 3: patches per strip
    JpegOptions jpeg;
};

struct CcfImagePlan {
    CcfFramePlan frame;
    int colourMode = 0; // 0 grey; 1 tables; 2 formula; others unconverted
    CcfLayerPlan layers[2];
};

struct BuiltImage {
    std::vector<uint8_t> bytes;
    GreyImage grey; // the base frame: a grey decode of any picture
    bool colour = false; // colour mode not 0
    bool colourKnown = false; // colour, and both planes written by their layers
    RgbImage rgb;
};

BuiltImage buildImage(const CcfImagePlan& plan);

// One layer of plane `plane` (1 or 2) of a W × H picture: its blocks, and the plane they give.
struct BuiltLayer {
    std::vector<uint8_t> blocks;
    GreyImage plane;
};
BuiltLayer buildLayer(
    const CcfLayerPlan& plan, int width, int height, const GreyImage& source, uint64_t seed);

} // namespace ccfgen
