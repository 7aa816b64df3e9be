// Small Layer III streams for the frame-decoder tests, made with the frame writer.
#pragma once

#include "Mp3FrameWriter.h"

#include <cstdint>
#include <vector>

namespace mp3test {

// A frame with a little deterministic spectral content (values chosen by `seed`), long blocks,
// main_data_begin 0; with `crc`, a CRC word follows the header.
inline std::vector<uint8_t> toneFrame(
    int versionId = 1, int channelMode = 0, int seed = 1, int mainDataBegin = 0, bool crc = false)
{
    mp3w::FramePlan plan;
    plan.header = mp3w::makeHeader(versionId, 0, versionId ? 9 : 8, channelMode);
    plan.header.protectionBit = crc ? 0 : 1;
    plan.mainDataBegin = mainDataBegin;
    const int granules = versionId ? 2 : 1;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < 2; ++ch) {
            mp3w::GranuleChannel& gc = plan.granule[gr][ch];
            gc.sideInfo.globalGain = 150;
            gc.sideInfo.tableSelect[0] = 7;
            gc.sideInfo.tableSelect[1] = 5;
            gc.sideInfo.tableSelect[2] = 1;
            gc.sideInfo.region0Count = 5;
            gc.sideInfo.region1Count = 3;
            for (int i = 0; i < 40; ++i)
                gc.values[i] = ((i * 7 + seed * 3 + gr + ch) % 5) - 2;
        }
    }
    std::vector<uint8_t> frame = mp3w::writeFrame(plan, nullptr);
    return frame;
}

inline void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace mp3test
