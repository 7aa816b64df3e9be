// Frame header, side information and scale factors of a Layer III frame.
#include "Mp3BitReader.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

using mp3::BitReader;

// Decodes the fields ahead of the Huffman data in three steps: the frame header, the side
// information, then the scale factors of one granule and channel per call. Each step reads at the
// caller's stream pointer and moves it past what it consumed, the last one at bit precision
// through a separate bit offset. The later steps need the header, because versionId, channelMode
// and modeExtension decide field widths and layout, and the scale factors also need the side
// information of their granule and channel. Bad field values are replaced by usable ones and
// reported in the status, so parsing runs to the end.
int ippsUnpackFrameHeader_MP3(const unsigned char** ppBitStream, MP3FrameHeader* header)
{
    if (!ppBitStream || !*ppBitStream || !header)
        return kMP3BadArgument;
    const unsigned char* p = *ppBitStream;
    // @0: 12 sync bits, ID, layer(2), protection; @2: rate(4), sampling(2), padding, private;
    // @3: mode(2), mode extension(2), copyright, original, emphasis(2); @4: CRC, big-endian.
    header->versionId = (p[1] >> 3) & 1;
    header->layer = (p[1] >> 1) & 3;
    header->protectionBit = p[1] & 1;
    header->bitRateIndex = p[2] >> 4;
    header->samplingIndex = (p[2] >> 2) & 3;
    header->paddingBit = (p[2] >> 1) & 1;
    header->privateBit = p[2] & 1;
    header->channelMode = p[3] >> 6;
    header->modeExtension = (p[3] >> 4) & 3;
    header->copyRestriction = (p[3] >> 3) & 1;
    header->homeCopy = (p[3] >> 2) & 1;
    header->emphasis = p[3] & 3;
    // The bit is inverted: 0 means a CRC word follows, so the side information starts at byte 6
    // instead of 4. Without a CRC, crcWord keeps its old value.
    if (header->protectionBit == 0) {
        header->crcWord = (p[4] << 8) | p[5];
        *ppBitStream = p + 6;
    } else {
        *ppBitStream = p + 4;
    }
    return kMP3Ok;
}

int ippsUnpackSideInfo_MP3(const unsigned char** ppBitStream, MP3SideInfo (*sideInfo)[2], int* mainDataBegin,
    int* privateBits, int (*scfsi)[4], const MP3FrameHeader* header)
{
    if (!ppBitStream || !*ppBitStream || !sideInfo || !mainDataBegin || !privateBits || !scfsi || !header)
        return kMP3BadArgument;
    const bool mpeg1 = header->versionId == 1;
    const int channels = header->channelMode == 3 ? 1 : 2;
    // The size is fixed by version and channel count. MPEG-1 stereo, for example, takes 9 + 3 + 8
    // bits and then four blocks of 59, which is 256 bits or 32 bytes.
    const int bytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    BitReader br(*ppBitStream, 0, bytes * 8);

    *mainDataBegin = static_cast<int>(br.read(mpeg1 ? 9 : 8));
    *privateBits = static_cast<int>(br.read(mpeg1 ? (channels == 1 ? 5 : 3) : channels));
    // Both channels are visited so that absent entries become 0; the condition is tested before
    // bit(), so those entries consume nothing.
    for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b < 4; ++b)
            scfsi[ch][b] = (mpeg1 && ch < channels) ? static_cast<int>(br.bit()) : 0;
    // Clears all 2 x 2 entries, including a second granule or channel the frame lacks, and the
    // fields that only one branch below fills in. The caller must therefore pass two rows even for
    // LSF.
    std::memset(sideInfo, 0, sizeof(MP3SideInfo) * 4);
    int status = kMP3Ok;
    const int granules = mpeg1 ? 2 : 1;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            MP3SideInfo& si = sideInfo[gr][ch];
            si.part23Length = static_cast<int>(br.read(12));
            // 288 pairs fill the granule; larger counts come only from damaged data.
            const int bigValues = static_cast<int>(br.read(9));
            if (bigValues > 288)
                status = kMP3BadSideInfo;
            si.bigValues = std::min(bigValues, 288);
            si.globalGain = static_cast<int>(br.read(8));
            si.sfCompress = static_cast<int>(br.read(mpeg1 ? 4 : 9));
            si.winSwitch = static_cast<int>(br.bit());
            // Both branches consume 22 bits, which keeps the fields after them aligned.
            if (si.winSwitch) {
                si.blockType = static_cast<int>(br.read(2));
                si.mixedBlock = static_cast<int>(br.bit());
                si.tableSelect[0] = static_cast<int>(br.read(5));
                si.tableSelect[1] = static_cast<int>(br.read(5));
                si.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w)
                    si.subBlockGain[w] = static_cast<int>(br.read(3));
                // Block type 0 with window switching is forbidden; decode it as a long block.
                if (si.blockType == 0) {
                    // Done only after the fields of the switched layout are read, since the bits
                    // were sent in that layout.
                    si.winSwitch = 0;
                    status = kMP3BadSideInfo;
                }
                // These counts are implied, not sent, and stored less one: 8 and 12 for pure short
                // blocks, 7 and 13 otherwise. They sum to 20, so two regions cover all 22 bands
                // and the third is empty.
                si.region0Count = (si.blockType == 2 && !si.mixedBlock) ? 8 : 7;
                si.region1Count = 20 - si.region0Count;
            } else {
                for (int r = 0; r < 3; ++r)
                    si.tableSelect[r] = static_cast<int>(br.read(5));
                si.region0Count = static_cast<int>(br.read(4));
                si.region1Count = static_cast<int>(br.read(3));
            }
            // LSF sends no preflag: it is implied by the largest scalefac_compress values,
            // except on the intensity-stereo channel.
            const bool intensityCase = ch == 1 && header->channelMode == 1 && (header->modeExtension & 1);
            si.preFlag
                = mpeg1 ? static_cast<int>(br.bit()) : (!intensityCase && si.sfCompress >= 500 ? 1 : 0);
            si.sfScale = static_cast<int>(br.bit());
            si.count1TableSelect = static_cast<int>(br.bit());
        }
    }
    *ppBitStream += bytes;
    return status;
}

namespace {

// LSF: splits the 9-bit scalefac_compress into four field widths and the partition table.
bool lsfSlen(int sfCompress, bool intensityCase, int slen[4], int* table, int* preflag)
{
    // The intensity rules are written for half the value, so 402 and 403 give the same widths.
    const int value = intensityCase ? sfCompress >> 1 : sfCompress;
    for (const mp3::LsfSlenRule& rule : mp3::kLsfSlenRules[intensityCase ? 1 : 0]) {
        if (value < rule.first || value > rule.last)
            continue;
        int t = value - rule.first;
        // Digits come off least significant first, hence the downward loop. With radices 5, 5, 4,
        // 4 and t = 100, the widths become 1, 1, 1, 0.
        for (int k = 3; k >= 0; --k) {
            if (rule.radix[k] == 0) {
                slen[k] = 0;
            } else {
                slen[k] = t % rule.radix[k];
                t /= rule.radix[k];
            }
        }
        *table = rule.table;
        *preflag = rule.preflag;
        return true;
    }
    // No range matched and the outputs are unset; the caller must supply its own.
    return false;
}

} // namespace

int ippsUnpackScaleFactors_MP3_1u8s(const unsigned char** ppBitStream, int* pBitOffset,
    MP3ScaleFactors (*scaleFactors)[2], const MP3SideInfo* sideInfo, const int* scfsi,
    const MP3FrameHeader* header, int granule, int channel, int bitsAvailable, int* bitsUsed)
{
    if (!ppBitStream || !*ppBitStream || !pBitOffset || !scaleFactors || !sideInfo || !header || granule < 0
        || granule > 1 || channel < 0 || channel > 1)
        return kMP3BadArgument;
    MP3ScaleFactors& sf = scaleFactors[granule][channel];
    // Copied before the clearing below, because for granule 0 both names refer to the same entry.
    // Granule 1 may reuse these values, so granule 0 of the channel must be unpacked first.
    MP3ScaleFactors previous = scaleFactors[0][channel];
    std::memset(&sf, 0, sizeof sf);
    BitReader br(*ppBitStream, *pBitOffset, bitsAvailable);
    const bool shortBlocks = sideInfo->winSwitch && sideInfo->blockType == 2;
    const bool mixed = shortBlocks && sideInfo->mixedBlock;
    bool undefined = false;

    if (header->versionId == 1) {
        const int slen1 = mp3::kSlenMpeg1[sideInfo->sfCompress & 15][0];
        const int slen2 = mp3::kSlenMpeg1[sideInfo->sfCompress & 15][1];
        // In MPEG-1 intensity position 7 is the illegal one whatever the field width; LSF derives
        // its limit from the width instead.
        std::memset(sf.isIllegalLong, 7, sizeof sf.isIllegalLong);
        std::memset(sf.isIllegalShort, 7, sizeof sf.isIllegalShort);
        if (shortBlocks) {
            int firstShort = 0;
            if (mixed) {
                for (int b = 0; b < 8; ++b)
                    sf.longSf[b] = static_cast<signed char>(br.read(slen1));
                firstShort = 3;
            }
            // Band 12 has no transmitted factor and stays 0. A mixed block reads 8 long factors
            // and 9 x 3 short ones.
            for (int b = firstShort; b < 12; ++b) {
                const int slen = b < 6 ? slen1 : slen2;
                for (int w = 0; w < 3; ++w)
                    sf.shortSf[b][w] = static_cast<signed char>(br.read(slen));
            }
        } else {
            for (int group = 0; group < 4; ++group) {
                const int slen = group < 2 ? slen1 : slen2;
                // A reused group consumes no bits. Here scfsi is the row of one channel, and null
                // means no reuse.
                const bool reuse = granule == 1 && scfsi && scfsi[group];
                for (int b = mp3::kScfsiBandStart[group]; b < mp3::kScfsiBandStart[group + 1]; ++b)
                    sf.longSf[b] = reuse ? previous.longSf[b] : static_cast<signed char>(br.read(slen));
            }
        }
    } else {
        const bool intensityCase = channel == 1 && header->channelMode == 1 && (header->modeExtension & 1);
        int slen[4];
        int table = 0;
        int preflag = 0;
        if (!lsfSlen(sideInfo->sfCompress, intensityCase, slen, &table, &preflag)) {
            // scalefac_compress 510/511 in the intensity case is undefined: no factors.
            slen[0] = slen[1] = slen[2] = slen[3] = 0;
            table = 3;
            undefined = true;
        }
        // Selects the partition sizes: 0 long, 1 short, 2 mixed.
        const int kind = shortBlocks ? (mixed ? 2 : 1) : 0;
        signed char values[40];
        signed char limits[40];
        int count = 0;
        // Factors are first gathered in a flat list, as widths change by partition and not by
        // band.
        for (int part = 0; part < 4; ++part) {
            const int n = mp3::kLsfNrOfSfb[table][kind][part];
            for (int i = 0; i < n && count < 40; ++i, ++count) {
                values[count] = static_cast<signed char>(br.read(slen[part]));
                // The all-ones value of the field marks an illegal intensity position: 7 for a
                // width of 3, 0 for a width of 0.
                limits[count] = static_cast<signed char>((1 << slen[part]) - 1);
            }
        }
        int at = 0;
        if (shortBlocks) {
            int firstShort = 0;
            if (mixed) {
                for (int b = 0; b < 6; ++b, ++at) {
                    sf.longSf[b] = values[at];
                    sf.isIllegalLong[b] = limits[at];
                }
                firstShort = 3;
            }
            for (int b = firstShort; b < 12 && at + 3 <= count; ++b) {
                for (int w = 0; w < 3; ++w, ++at)
                    sf.shortSf[b][w] = values[at];
                // One limit is kept per band, taken from its third window.
                sf.isIllegalShort[b] = limits[at - 1];
            }
            // The top band has no factor of its own, so it inherits the limit of the band below;
            // band 21 does the same for long blocks.
            sf.isIllegalShort[12] = sf.isIllegalShort[11];
        } else {
            for (int b = 0; b < 21 && at < count; ++b, ++at) {
                sf.longSf[b] = values[at];
                sf.isIllegalLong[b] = limits[at];
            }
            sf.isIllegalLong[21] = sf.isIllegalLong[20];
        }
    }

    // Keeps the count within the budget even after an overrun, and treats a negative budget as
    // zero.
    const int used = std::min(br.position() - *pBitOffset, std::max(bitsAvailable, 0));
    if (bitsUsed)
        *bitsUsed = used;
    // Offset 5 with 14 bits used gives 19: two bytes forward and a new offset of 3.
    const int bitPos = *pBitOffset + used;
    *ppBitStream += bitPos >> 3;
    *pBitOffset = bitPos & 7;
    // Tested after the outputs and the stream position are written, and it takes precedence over
    // an undefined scalefac_compress.
    if (br.overrun())
        return kMP3OutOfBits;
    return undefined ? kMP3BadSideInfo : kMP3Ok;
}
