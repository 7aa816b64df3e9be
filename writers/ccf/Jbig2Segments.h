// JBIG2 files assembled segment by segment, for tests that need a file no clean writer makes:
// lengths that lie, segments out of place, region headers that misstate the coding. Every number
// is written big-endian; the segment headers carry no referred-to segments.
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>
#include <vector>

namespace ccfgen {

struct Jbig2RawSegment {
    uint32_t number = 0;
    uint8_t type = 0;
    // Written in 4 bytes (segment flags bit 6) when above 255.
    uint32_t pageAssociation = 1;
    std::vector<uint8_t> data;
    // Written in the header instead of data.size() when set.
    bool overrideLength = false;
    uint32_t length = 0;
};

// Generic region flags: template 2 in bits 1-2, TPGDON in bit 3.
constexpr uint8_t kTemplate2Flags = 0x04;
constexpr uint8_t kTypicalPredictionFlag = 0x08;

// Page information of a page: no resolution, the page flags given (bit 2 the default pixel value),
// no striping.
std::vector<uint8_t> pageInformationData(uint32_t width, uint32_t height, uint8_t pageFlags = 0);
// Region segment information at (0, 0) with operator OR, the flags byte, one adaptive pixel (two
// signed bytes), then the coded bytes.
std::vector<uint8_t> genericRegionData(uint32_t width, uint32_t height, uint8_t flags,
    const std::vector<uint8_t>& coded, int8_t atX = 2, int8_t atY = -1);

// The generic region flags byte of a template, with or without typical prediction.
uint8_t genericRegionFlags(int templateId, bool typicalPrediction);

// A region's header as written, any value allowed: its size and place, the combination operator
// byte (0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE), the flags byte and the adaptive-pixel bytes.
// The one adaptive pixel of template 2 at its usual place (2, -1), as the header writes it. A
// function rather than a brace list in the member's initialiser, which the optimiser's
// uninitialised-use check misreads once the header is copied into a lambda.
inline std::vector<int8_t> defaultAtBytes()
{
    return std::vector<int8_t>({ 2, -1 });
}

struct GenericRegionHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t combinationOperator = 0;
    uint8_t flags = kTemplate2Flags;
    std::vector<int8_t> atBytes = defaultAtBytes();
};
std::vector<uint8_t> genericRegionData(const GenericRegionHeader& header, const std::vector<uint8_t>& coded);

// File ID, the flags byte (a page count of 1 follows when bit 1 is clear), every segment header,
// then every segment's data.
std::vector<uint8_t> assembleJbig2File(
    const std::vector<Jbig2RawSegment>& segments, uint8_t fileFlags = 0x00);

// The plain file of a page: template 2 at its nominal adaptive pixel, with or without typical
// prediction.
std::vector<uint8_t> writeJbig2Page(const Bitmap& page, bool typicalPrediction);

} // namespace ccfgen
