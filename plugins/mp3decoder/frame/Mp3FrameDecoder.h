// MPEG-1 / MPEG-2 LSF Layer III frame decoder: a byte ring in, 16-bit PCM out, one frame per call.
// Pure C++, no allocation, no globals: every byte of state lives in MP3BitStream and
// MP3DecoderState, which the caller owns (the player plug-in and the viewer's sound thread).
#pragma once

#include <cstdint>

// The unpacked 4-byte MPEG audio frame header (thirteen ints, in header order).
struct MP3FrameHeader {
    int versionId; // 1 MPEG-1, 0 MPEG-2 LSF (header bit 19)
    int layer; // the 2 layer bits as stored: 1 Layer III, 2 Layer II, 3 Layer I
    int protectionBit; // 1 no CRC, 0 a 16-bit CRC follows the header
    int bitRateIndex; // 0..15 (0 free format and 15 forbidden: both refused by the decoder)
    int samplingIndex; // 0..3 (3 reserved: refused)
    int paddingBit; // 0 or 1
    int privateBit; // 0 or 1
    int channelMode; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeExtension; // 0..3; bit 0 intensity stereo, bit 1 middle/side stereo
    int copyRestriction; // 0 or 1
    int homeCopy; // 0 or 1 (1: the stream is not a copy)
    int emphasis; // 0..3
    int crcWord; // the 16-bit big-endian word after the header; only when protectionBit is 0
};

// Side information of one granule and channel: eighteen ints.
struct MP3SideInfo {
    int part23Length; // bits of scale factors plus Huffman data, 0..4095
    int bigValues; // pairs in the big-values region, clamped to 0..288
    int globalGain; // 0..255
    int sfCompress; // 4 bits (MPEG-1) or 9 bits (LSF)
    int winSwitch; // window switching flag
    int blockType; // 0 long, 1 start, 2 short, 3 stop
    int mixedBlock; // long below line 36, short above
    int tableSelect[3];
    int subBlockGain[3];
    int region0Count;
    int region1Count;
    int preFlag;
    int sfScale; // scalefac_scale
    int count1TableSelect; // 0 table A, 1 table B
};

// Scale factors of one granule and channel. Short factors are indexed [band][window]. For the
// intensity-stereo channel the position that marks "no intensity" is kept per band (7 for MPEG-1,
// the largest value of the band's field width for LSF).
struct MP3ScaleFactors {
    signed char longSf[22];
    signed char shortSf[13][3];
    signed char isIllegalLong[22];
    signed char isIllegalShort[13];
};

// The 64 KiB input ring. The producer appends with PutStreamBytes; the decoder consumes.
// readIndex names the next unread byte, writeIndex the last byte stored (equal to readIndex
// when the ring is empty). fillCount says how many bytes are held, so one held byte and an empty
// ring are told apart even though both have equal indices.
struct MP3BitStream {
    enum { kSize = 65536 };
    unsigned char data[kSize];
    int readIndex;
    int writeIndex;
    int size; // kSize; indices are masked with size - 1
    int fillCount; // bytes held, 0..size
};

// VBR header ("Xing") of the first frame.
struct MP3VbrHeader {
    int isVbr; // set when the header carries a frame count or a byte count
    int flags; // bit 0 frames, bit 1 bytes, bit 2 table of contents, bit 3 quality
    int frameCount; // 0 when absent
    int byteCount; // 0 when absent
    unsigned char toc[100];
    int quality;
};

struct MP3DecoderState {
    MP3FrameHeader header;
    unsigned char rawHeader[68]; // header, CRC and side-information bytes of the frame (<= 38 used)
    MP3SideInfo sideInfo[2][2]; // [granule][channel]
    int scfsi[2][4]; // scale-factor selection information per channel (MPEG-1)
    int mainDataBegin;
    int privateBits;
    MP3ScaleFactors scaleFactors[2][2]; // [granule][channel]
    int32_t spectrum[2][576]; // Huffman output, then requantised values
    int nonZeroBound[2]; // index past the last non-zero value per channel
    int32_t overlap[2][576]; // inverse-transform overlap per channel
    // 1 when the next granule begins without the overlap of a decoded one (after a concealed
    // granule or a gap in the stream): it is played at half level.
    int fadeIn;
    int previousTransforms[2]; // subbands transformed in the previous granule
    int32_t synthHistory[2][1024]; // polyphase filter history per channel
    int synthPosition[2];
    unsigned char mainData[4096]; // bit reservoir (at most 511 bytes) plus one frame
    int mainDataCount;
    // Bit position in mainData where the last decoded frame's granules ended; a frame's own data
    // never begins before it. 0 when unknown (after a reset, a gap or a concealed frame).
    int previousDataEnd;
    // The bytes of mainData before this were held with main data found damaged: a later frame
    // whose data begins among them shares the damage. 0 when there is none.
    int damagedEnd;
    // Granules decoded lately and how many of them had codes that did not end where the
    // granule's length says (both halved every 1024 granules): while that is rare, such a granule
    // is taken as damage.
    int granulesDecoded;
    int granulesMismatched;
    int channels; // 1 or 2
    // Interleaved PCM values produced: 1152 x granules (mono: left places only); 0 for the VBR
    // information frame ("Xing" or "Info"), which holds no audio.
    int pcmCount;
    MP3VbrHeader vbr;
    // Why the last decoded frame was concealed (an MP3Concealment value; 0 when it was not).
    int concealed;
};

// A frame whose data cannot be what an encoder wrote is concealed rather than decoded into
// noise: DecodeMP3Frame still returns kMP3FrameDecoded with the frame's pcmCount values, but the
// damaged granules are decoded as silence (the previous granule's tail fades out through the
// overlap), so what follows keeps its time and nothing plays louder than the frames around it.
enum MP3Concealment {
    kMP3NotConcealed = 0,
    kMP3CrcMismatch = 1, // the frame's CRC word does not match its header and side information
    // A side-information field is out of range or forbidden, or the main data it describes does
    // not fit the frame (longer than the bytes held, or beginning inside the previous frame's).
    kMP3BadSideInformation = 2,
    // The scale factors or the Huffman codes run past the granule's bits, a decoded value lies far
    // beyond full scale, or the codes do not end where the granule's length says (in a stream
    // whose granules otherwise do).
    kMP3BadMainData = 3,
};

// Statuses of DecodeMP3Frame.
enum MP3DecodeStatus {
    kMP3FrameDecoded = 0, // pcmCount values written (none for the VBR information frame)
    kMP3NoSync = 100, // ring emptied
    kMP3NeedMoreData = 101, // ring empty or frame incomplete; read index back at the sync
    kMP3ReservoirMissing = 102, // main data begins before the bytes we hold; frame skipped
    kMP3BadHeader = 103, // header refused; read index one byte past the false sync
};
// Whenever bytes are skipped on the way to a sync (and with every refused header) the bit
// reservoir and the transform overlap are emptied: a frame behind a gap never draws on bytes from
// before it, so its first frames report kMP3ReservoirMissing until the reservoir has refilled,
// and the first one decoded fades in on its own.

// Largest PCM output of one frame: 2 granules x 576 x 2 channels.
constexpr int kMP3MaxPcmPerFrame = 2304;

// Clears the decoder (and the header too when `full`), empties the ring. Returns 1.
int InitMP3Decoder(MP3DecoderState* state, MP3BitStream* stream, int full);

// Moves the read index to the next frame sync (0xFF followed by 0xF0 or more) and returns true;
// without one, empties the ring (keeping a trailing 0xFF for the next fill) and returns false.
bool SeekMP3Sync(MP3BitStream* stream);

// Copies up to n bytes from the read index into dst and consumes them; returns the count.
int GetStreamBytes(MP3BitStream* stream, char* dst, int n);

// Bytes held in the ring.
int StreamBytesRemaining(MP3BitStream* stream);

// Appends up to n bytes after the last stored byte; returns the count stored (limited by the
// free space, size - StreamBytesRemaining).
int PutStreamBytes(MP3BitStream* stream, const char* src, int n);

// Decodes one frame into pcm (kMP3MaxPcmPerFrame shorts, stereo interleaved; a mono frame fills
// the even places only). Returns an MP3DecodeStatus value; with kMP3FrameDecoded,
// state->concealed tells whether the frame was concealed.
int DecodeMP3Frame(MP3BitStream* stream, short* pcm, MP3DecoderState* state);
