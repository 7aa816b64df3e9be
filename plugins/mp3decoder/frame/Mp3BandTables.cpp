// Layer III bit-rate, sampling-frequency, band and scale-factor tables.
// Sources: ISO/IEC 11172-3 clause 2.4.2.3, 2.4.2.7, Annex B Tables 3-B.6 and 3-B.8 (MPEG-1);
// ISO/IEC 13818-3 clause 2.4.2.3, 2.4.3.2 and Annex B Table B.2 (MPEG-2 lower sampling frequencies).
// No deliberate changes. The 24 kHz long boundary b18 is 332, the value of the printed table.
#include "Mp3Tables.h"

namespace mp3 {

// Constant lookup data that turns the index fields of a frame header and its side information into
// frame sizes, band limits and scale-factor bit widths. Tables indexed by version take 0 for LSF
// and 1 for MPEG-1; the two band tables fold version and sampling index into one row, 3 x version
// + sampling index. The rate tables mark reserved values with -1, but kFrameBytes has no entry for
// them, so they must be rejected before it is read.
const int kBitRateKbps[2][16] = {
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1 }, // LSF
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1 }, // MPEG-1
};

const int kSamplingHz[2][4] = {
    { 22050, 24000, 16000, -1 },
    { 44100, 48000, 32000, -1 },
};

namespace {
// Slots of one frame: 144000 x kbit/s / Hz (MPEG-1), 72000 x kbit/s / Hz (LSF), rounded down.
constexpr int frameBytes(int version, int sampling, int rate)
{
    // Local copies, because elements of the plain const arrays above cannot be read in a constant
    // expression. A changed rate must be changed in both places.
    constexpr int rates[2][15] = { { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } };
    constexpr int hz[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };
    // MPEG-1 at 128 kbit/s and 44100 Hz gives 18432000 / 44100 = 417; the padding byte is not
    // included.
    return (version ? 144000 : 72000) * rates[version][rate] / hz[version][sampling];
}
} // namespace

#define MP3_FRAME_ROW(v, s)                                                                                  \
    {                                                                                                        \
        frameBytes(v, s, 0), frameBytes(v, s, 1), frameBytes(v, s, 2), frameBytes(v, s, 3),                  \
            frameBytes(v, s, 4), frameBytes(v, s, 5), frameBytes(v, s, 6), frameBytes(v, s, 7),              \
            frameBytes(v, s, 8), frameBytes(v, s, 9), frameBytes(v, s, 10), frameBytes(v, s, 11),            \
            frameBytes(v, s, 12), frameBytes(v, s, 13), frameBytes(v, s, 14)                                 \
    }
const int kFrameBytes[2][3][15] = {
    { MP3_FRAME_ROW(0, 0), MP3_FRAME_ROW(0, 1), MP3_FRAME_ROW(0, 2) },
    { MP3_FRAME_ROW(1, 0), MP3_FRAME_ROW(1, 1), MP3_FRAME_ROW(1, 2) },
};
#undef MP3_FRAME_ROW

const int16_t _ipp_pMP3SfbTableLong[6][23] = {
    // 22050 Hz
    { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
    // 24000 Hz
    { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576 },
    // 16000 Hz
    { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
    // 44100 Hz
    { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576 },
    // 48000 Hz
    { 0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576 },
    // 32000 Hz
    { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576 },
};

// Limits within one window of 192 lines; the three windows together make up the 576.
const int16_t _ipp_pMP3SfbTableShort[6][14] = {
    { 0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192 }, // 22050 Hz
    { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192 }, // 24000 Hz
    { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192 }, // 16000 Hz
    { 0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192 }, // 44100 Hz
    { 0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192 }, // 48000 Hz
    { 0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192 }, // 32000 Hz
};

// Bit widths for the lower and the upper scale-factor bands: index 15 on a long block takes 11 x 4
// + 10 x 3 = 74 bits.
const unsigned char kSlenMpeg1[16][2] = {
    { 0, 0 },
    { 0, 1 },
    { 0, 2 },
    { 0, 3 },
    { 3, 0 },
    { 1, 1 },
    { 1, 2 },
    { 1, 3 },
    { 2, 1 },
    { 2, 2 },
    { 2, 3 },
    { 3, 1 },
    { 3, 2 },
    { 3, 3 },
    { 4, 2 },
    { 4, 3 },
};

const unsigned char kScfsiBandStart[5] = { 0, 6, 11, 16, 21 };

const unsigned char kPretab[22] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0 };

// By rule row, then long, short or mixed blocks, then partition. The partitions must add up to 21
// for long, 36 for short (12 bands x 3 windows) and 33 for mixed blocks (6 + 9 x 3).
const unsigned char kLsfNrOfSfb[6][3][4] = {
    { { 6, 5, 5, 5 }, { 9, 9, 9, 9 }, { 6, 9, 9, 9 } },
    { { 6, 5, 7, 3 }, { 9, 9, 12, 6 }, { 6, 9, 12, 6 } },
    { { 11, 10, 0, 0 }, { 18, 18, 0, 0 }, { 15, 18, 0, 0 } },
    { { 7, 7, 7, 0 }, { 12, 12, 12, 0 }, { 6, 15, 12, 0 } },
    { { 6, 6, 6, 3 }, { 12, 9, 9, 6 }, { 6, 12, 9, 6 } },
    { { 8, 8, 5, 0 }, { 15, 12, 9, 0 }, { 6, 18, 9, 0 } },
};

// Each rule holds a value range, a row of kLsfNrOfSfb, the preflag and the radices that split the
// offset into four widths, last digit first. For 437 the offset is 37: 37 % 4 = 1, then 9 % 5 = 4,
// then 1, so the widths are 1, 4, 1, 0.
const LsfSlenRule kLsfSlenRules[2][3] = {
    { { 0, 399, 0, 0, { 5, 5, 4, 4 } }, { 400, 499, 1, 0, { 5, 5, 4, 0 } },
        { 500, 511, 2, 1, { 4, 3, 0, 0 } } },
    { { 0, 179, 3, 0, { 5, 6, 6, 0 } }, { 180, 243, 4, 0, { 4, 4, 4, 0 } },
        { 244, 254, 5, 0, { 4, 3, 0, 0 } } },
};

} // namespace mp3
