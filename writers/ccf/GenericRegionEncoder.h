// Arithmetic coding of a generic region (ITU-T T.88 6.2.5, MMR off): each pixel in the context of
// its template's neighbours, with typical prediction (TPGDON) when asked, over the MQ encoder.
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>
#include <vector>

namespace ccfgen {

struct AtPixel {
    int dx;
    int dy;
};

struct GenericRegionCoding {
    int templateId = 2; // GBTEMPLATE 0 to 3
    bool typicalPrediction = false; // TPGDON
    // The adaptive pixels A1..A4 the pixels are coded with; empty for the nominal places.
    std::vector<AtPixel> atPixels;
};

// The nominal adaptive pixels of a template: four for template 0, one for the others.
std::vector<AtPixel> nominalAtPixels(int templateId);

// The context of pixel (x, y) under a template, its pixels read top row first and left to right,
// the first one the most significant bit; `at` holds the template's adaptive pixels.
uint32_t genericContext(const Bitmap& bitmap, int templateId, const std::vector<AtPixel>& at, int x, int y);

// The fixed context the typical-prediction bit SLTP is coded in, per template.
uint32_t typicalPredictionContext(int templateId);

// The coded bytes of the whole bitmap, ending with the 0xFF 0xAC marker. The template must be 0
// to 3 and `atPixels` empty or of the template's count.
std::vector<uint8_t> encodeGenericRegion(const Bitmap& bitmap, const GenericRegionCoding& coding);

} // namespace ccfgen
