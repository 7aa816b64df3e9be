// Layer III decoding stages as plain functions over caller-owned buffers. Each returns 0 on
// success, a positive warning, or a negative status; a stage that fails zeroes whatever it did not fill, so a
// damaged granule never replays stale values.
//
// Fixed-point formats passed between the stages:
//   requantised spectrum, transform output and overlap: Q24 (1.0 = full scale = 1 << 24),
//     clamped to +-kMP3SampleLimit so that every 32 x 32-bit product sum fits in 64 bits;
//   synthesis history: Q24; PCM: signed 16-bit, rounded and saturated.
#pragma once

#include "Mp3FrameDecoder.h"

#include <cstdint>

enum MP3PrimitiveStatus {
    // Done, but the data did not end where the granule's length says it does (the values are
    // those decoded, the last quadruple dropped if it ran over).
    kMP3LengthMismatch = 1,
    kMP3Ok = 0,
    kMP3BadArgument = -1,
    kMP3OutOfBits = -2, // data ended before the values it announced
    kMP3ValueTooLarge = -3, // quantised magnitude above 8206
    // A side-information field holds what the standard forbids or the granule cannot hold (the
    // stage decodes with the value clamped all the same).
    kMP3BadSideInfo = -4,
};

constexpr int32_t kMP3SampleLimit = (1 << 28) - 1; // 16.0 in Q24

// Reads the 4 header bytes (sync bits not checked) and, when the protection bit is 0, the
// 16-bit CRC word; advances 4 or 6 bytes.
int ippsUnpackFrameHeader_MP3(const unsigned char** ppBitStream, MP3FrameHeader* header);

// Reads the side information of 2 granules (MPEG-1) or 1 (LSF) into sideInfo[granule][channel],
// clamping every count to what the 576-value granule can hold. Returns kMP3BadSideInfo when a count
// had to be clamped or a field is forbidden (window switching with block type 0).
int ippsUnpackSideInfo_MP3(const unsigned char** ppBitStream, MP3SideInfo (*sideInfo)[2], int* mainDataBegin,
    int* privateBits, int (*scfsi)[4], const MP3FrameHeader* header);

// Reads the scale factors of one granule and channel into scaleFactors[granule][channel],
// reusing granule 0's groups flagged in scfsi (MPEG-1). Never reads more than bitsAvailable
// bits; returns the bits used through *bitsUsed. kMP3OutOfBits when the factors need more bits,
// kMP3BadSideInfo for an LSF scalefac_compress without a meaning (510 and 511 on the intensity
// channel).
int ippsUnpackScaleFactors_MP3_1u8s(const unsigned char** ppBitStream, int* pBitOffset,
    MP3ScaleFactors (*scaleFactors)[2], const MP3SideInfo* sideInfo, const int* scfsi,
    const MP3FrameHeader* header, int granule, int channel, int bitsAvailable, int* bitsUsed);

// Decodes the big-values pairs and count-1 quadruples of one granule and channel into 576
// quantised values (zero past the data); *nonZeroBound is the index past the last non-zero value.
// kMP3OutOfBits when the big-values pairs need more bits than there are, kMP3BadSideInfo when a
// region that holds values names a table that codes none (4 and 14), kMP3LengthMismatch when the
// count-1 codes end before or after the granule's bits.
int ippsHuffmanDecode_MP3_1u32s(const unsigned char** ppBitStream, int* pBitOffset, int32_t* spectrum,
    int* nonZeroBound, const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int bitsAvailable);
int ippsHuffmanDecodeSfb_MP3_1u32s(const unsigned char** ppBitStream, int* pBitOffset, int32_t* spectrum,
    int* nonZeroBound, const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int bitsAvailable,
    const int16_t* sfbLong, const int16_t* sfbShort);

// Requantises both channels of a granule in place (spectrum[channel][576]), applies middle/side
// and intensity stereo, and reorders short blocks. work holds 576 values.
int ippsReQuantize_MP3_32s_I(int32_t (*spectrum)[576], int* nonZeroBound, const MP3ScaleFactors* scaleFactors,
    const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int32_t* work);
int ippsReQuantizeSfb_MP3_32s_I(int32_t (*spectrum)[576], int* nonZeroBound,
    const MP3ScaleFactors* scaleFactors, const MP3SideInfo* sideInfo, const MP3FrameHeader* header,
    int32_t* work, const int16_t* sfbLong, const int16_t* sfbShort);

// Alias reduction, inverse MDCT by block type and overlap-add for one channel of one granule.
// spectrum (576, modified in place by the alias butterflies) in; out receives 18 time slots of
// 32 subband samples (out[slot * 32 + subband]); overlap (576) is read and updated.
int ippsMDCTInv_MP3_32s(int32_t* spectrum, int32_t* out, int32_t* overlap, int nonZeroBound,
    int* previousTransforms, int blockType, int mixedBlock);

// Polyphase synthesis of 32 PCM samples from 32 subband samples (Q24, clamped to
// +-kMP3SampleLimit on entry), written every stride-th place.
int ippsSynthPQMF_MP3_32s16s(
    const int32_t* subbandSamples, short* pcm, int32_t* history, int* position, int stride);

void _ippsZero_Audio_32s(int32_t* dst, int length);
void _ippsSet_Audio_32s(int32_t* dst, int32_t value, int length);
void _ippsCopy_Audio_32s(int32_t* dst, const int32_t* src, int length);
