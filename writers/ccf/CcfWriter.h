// Writes CCF pictures field by field: the 65-byte frame header, the frame body and the layer
// blocks behind it. Numbers are big-endian except the layer block length.
//
// Header: "DM", four zero bytes, the version text ("1.00": a digit, ".", two digits), S the frame
// length from offset 0 (4), one unused byte, width (4), height (4), horizontal and vertical
// resolution (4 each), the three level-bit counts (1 each, B their sum), an unused 32-bit value,
// the colour mode (1), the layer types of planes 1 and 2 (1 each), a 32-bit zero, L0..L4 (4
// each). Body from offset 65: part 0, parts 1 to 3 back to back, the 16-bit tone parameter T,
// part 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ccfgen {

struct CcfFrameFields {
    std::string versionText = "1.00"; // four characters
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t xResolution = 0;
    uint32_t yResolution = 0;
    uint8_t levelBits[3] = { 0, 0, 0 };
    uint32_t unusedParameter = 0; // offset 34
    uint8_t colourMode = 0;
    uint8_t layer1Type = 0;
    uint8_t layer2Type = 0;
    uint32_t reservedZero = 0; // offset 41: a reader refuses any other value
    uint16_t tone = 1000;
    std::vector<uint8_t> parts[5];
};

// Offsets of the header fields.
enum CcfOffset : std::size_t {
    kCcfVersion = 6,
    kCcfFrameLength = 10,
    kCcfWidth = 15,
    kCcfHeight = 19,
    kCcfXResolution = 23,
    kCcfYResolution = 27,
    kCcfLevelBits = 31,
    kCcfColourMode = 38,
    kCcfLayer1Type = 39,
    kCcfLayer2Type = 40,
    kCcfReserved = 41,
    kCcfPartLengths = 45,
    kCcfBody = 65,
};

// The frame: header and body, S bytes.
std::vector<uint8_t> writeCcfFrame(const CcfFrameFields& fields);

// Layer block types.
enum CcfBlockType : uint8_t { kCcfJpegBlock = 1, kCcfPlaneStreamBlock = 2 };

// A layer block: L in three bytes, least significant first, a fourth byte (0 here), the type and
// the stream. Streams of 2^24 bytes or more are refused.
std::vector<uint8_t> writeLayerBlock(uint8_t type, const std::vector<uint8_t>& stream);

// The length a reader takes from the first four bytes of a block: b0 + 256 b1 + 65536 b2 +
// 1677216 b3 (the high byte's weight is not 2^24).
uint64_t layerBlockLength(const uint8_t* block);

} // namespace ccfgen
