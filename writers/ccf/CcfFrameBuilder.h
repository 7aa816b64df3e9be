// Builds a CCF frame of one of the five kinds from a small description, together with the plane
// a decoder must give back for it, worked out from the generator's own inputs: the region
// samples and their level tables, the block maps and masks it drew, and the pixels of its JPEG
// parts as libjpeg decodes the bytes written.
//
// Kinds: 0 region layer only; 1 a full-size mask, block map derived from it, patches through the
// mask; 2 a block map and patches over whole blocks; 3 a block map, a mixed-block map and packed
// 8 × 8 masks, patches through the mask; 4 a JPEG of the whole plane.
#pragma once

#include "writers/ccf/CcfWriter.h"
#include "writers/ccf/GenericRegionEncoder.h"
#include "writers/ccf/Images.h"
#include "writers/ccf/JpegCoding.h"

#include <cstdint>

namespace ccfgen {

struct CcfFramePlan {
    int width = 0;
    int height = 0;
    int version = 100; // 100 or 101: the version-101 region layer has block levels
    int kind = 0;
    uint8_t levelBits[3] = { 3, 0, 0 }; // B, their sum: bit planes of the region layer
    int tone = 1000;
    uint32_t xResolution = 0;
    uint32_t yResolution = 0;
    uint64_t seed = 1;
    // Region planes coded as one packed page instead of one page per bit.
    bool packedRegion = false;
    bool typicalPrediction = false;
    // The coding of every JBIG2 page of the frame: template and adaptive pixels (empty: nominal).
    int templateId = 2;
    std::vector<AtPixel> atPixels;
    // Version 101: K bit planes of block levels (0: every block at `base`), the base, the P bits
    // of the main stream and the Q bits of the refinement stream (P + Q ≤ B).
    int blockLevelBits = 0;
    int base = 0;
    int mainBits = 2;
    int refineBits = 0;
    // Kinds 1 to 3: the share of blocks marked for patches, and of those the share given a mask
    // pixel by pixel (kind 3).
    int markPercent = 40;
    int mixedPercent = 50;
    JpegOptions jpeg;
};

struct BuiltFrame {
    CcfFrameFields fields;
    GreyImage expected;
};

BuiltFrame buildFrame(const CcfFramePlan& plan);

} // namespace ccfgen
