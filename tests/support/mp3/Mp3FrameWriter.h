// Syntax-level Layer III frame writer: writes a chosen header, side information, scale factors and
// quantised values, Huffman-coded with the standard tables. It makes what an encoder never
// writes (mixed blocks, intensity stereo, unusual table choices, damaged side information) so that
// tests can compare the decoder's parse with what was written. It is not an encoder: it does no
// analysis and no quantisation.
#pragma once

#include "Mp3FrameDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mp3w {

struct GranuleChannel {
    // The caller sets every field except part23Length and bigValues, which the writer derives
    // from the values (and preFlag for LSF, which follows sfCompress).
    MP3SideInfo sideInfo {};
    MP3ScaleFactors scaleFactors {};
    int32_t values[576] {}; // quantised values in coding order (short blocks band by band)
};

struct FramePlan {
    MP3FrameHeader header {};
    int mainDataBegin = 0;
    int privateBits = 0;
    int scfsi[2][4] {};
    GranuleChannel granule[2][2]; // [granule][channel]
};

// Writes one frame whose main data starts right after its side information (main_data_begin is
// written as given, so a non-zero value makes a frame that needs a reservoir). Updates the derived
// side-information fields in plan, and the CRC word of a header with one (the frame's true CRC:
// a test that wants another changes the frame's bytes 4 and 5). Returns an empty vector and sets error when
// the values do not fit the chosen tables or the frame.
std::vector<uint8_t> writeFrame(FramePlan& plan, std::string* error);

// A header for Layer III with the given fields and no CRC.
MP3FrameHeader makeHeader(
    int versionId, int samplingIndex, int bitRateIndex, int channelMode, int modeExtension = 0);

} // namespace mp3w
