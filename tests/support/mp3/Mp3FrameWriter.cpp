/*
 * Builds the bytes of one Layer III frame from a FramePlan. writeFrame codes the main data of each
 * granule and channel into one BitWriter first, because the lengths and bigValues found on the way
 * belong in the side information that precedes it. A second BitWriter then takes header and side
 * information, and the two byte strings are joined and zero-filled to the frame size. The helpers
 * report trouble by returning false through fail, which writeFrame turns into an empty vector. The
 * plan is updated during the work, so a failed call can leave it partly changed.
 */
#include "Mp3FrameWriter.h"

#include "Mp3Tables.h"

#include <algorithm>
#include <cstdlib>

namespace mp3w {
namespace {

// Packs bits most significant first. count_ is the total number of bits, and bytes_ holds just
// enough bytes for them, with the unused low bits of the last byte zero.
class BitWriter {
public:
    // Bits of value above the given width are dropped without an error, and a width of 0 writes
    // nothing. On an empty writer, put(5, 3) gives the byte 0xA0 and a count of 3.
    void put(uint32_t value, int bits)
    {
        for (int b = bits - 1; b >= 0; --b) {
            if ((count_ & 7) == 0)
                bytes_.push_back(0);
            if ((value >> b) & 1)
                bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80 >> (count_ & 7)));
            ++count_;
        }
    }
    int count() const { return count_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

// Splits an LSF sfCompress into four bit widths, as digits of a mixed-radix number taken from the
// last to the first. With radices 5, 5, 4, 4 and a rule starting at 0, 123 gives 3, 2, 2, 1 in
// that order, so slen is {1, 2, 2, 3}. A radix of 0 means width 0 and uses up none of the number.
bool lsfSlen(int sfCompress, bool intensityCase, int slen[4], int* table)
{
    // The intensity channel's widths come from the upper bits alone; the lowest bit has no part in
    // them.
    const int value = intensityCase ? sfCompress >> 1 : sfCompress;
    for (const mp3::LsfSlenRule& rule : mp3::kLsfSlenRules[intensityCase ? 1 : 0]) {
        if (value < rule.first || value > rule.last)
            continue;
        int t = value - rule.first;
        for (int k = 3; k >= 0; --k) {
            slen[k] = rule.radix[k] ? t % rule.radix[k] : 0;
            if (rule.radix[k])
                t /= rule.radix[k];
        }
        *table = rule.table;
        return true;
    }
    return false;
}

// A width of 3 takes 0 to 7; a width of 0 takes only the value 0, which costs no bits.
bool putScaleFactor(BitWriter& w, int value, int slen, std::string* error)
{
    if (value < 0 || value >= (1 << slen))
        return slen == 0 && value == 0 ? true : fail(error, "scale factor does not fit its width");
    w.put(static_cast<uint32_t>(value), slen);
    return true;
}

// Writes the scale factors in stream order. MPEG-1 has two widths, split by band; LSF has four,
// each for a run of factors whose length comes from a table.
bool writeScaleFactors(BitWriter& w, const FramePlan& plan, int gr, int ch, std::string* error)
{
    const GranuleChannel& gc = plan.granule[gr][ch];
    const MP3SideInfo& si = gc.sideInfo;
    const MP3ScaleFactors& sf = gc.scaleFactors;
    const bool shortBlocks = si.winSwitch && si.blockType == 2;
    const bool mixed = shortBlocks && si.mixedBlock;
    if (plan.header.versionId == 1) {
        const int slen1 = mp3::kSlenMpeg1[si.sfCompress & 15][0];
        const int slen2 = mp3::kSlenMpeg1[si.sfCompress & 15][1];
        if (shortBlocks) {
            // Eight long bands cover the first 36 lines, the same as short bands 0 to 2 in three
            // windows, so the short part starts at band 3.
            if (mixed)
                for (int b = 0; b < 8; ++b)
                    if (!putScaleFactor(w, sf.longSf[b], slen1, error))
                        return false;
            for (int b = mixed ? 3 : 0; b < 12; ++b)
                for (int win = 0; win < 3; ++win)
                    if (!putScaleFactor(w, sf.shortSf[b][win], b < 6 ? slen1 : slen2, error))
                        return false;
            return true;
        }
        for (int group = 0; group < 4; ++group) {
            // A set scfsi flag makes granule 1 share granule 0's factors for this group. Nothing
            // is written, and the plan's own values for granule 1 are not checked.
            if (gr == 1 && plan.scfsi[ch][group])
                continue;
            for (int b = mp3::kScfsiBandStart[group]; b < mp3::kScfsiBandStart[group + 1]; ++b)
                if (!putScaleFactor(w, sf.longSf[b], group < 2 ? slen1 : slen2, error))
                    return false;
        }
        return true;
    }
    const bool intensityCase = ch == 1 && plan.header.channelMode == 1 && (plan.header.modeExtension & 1);
    int slen[4];
    int table = 0;
    if (!lsfSlen(si.sfCompress, intensityCase, slen, &table))
        return fail(error, "undefined LSF scalefac_compress");
    const int kind = shortBlocks ? (mixed ? 2 : 1) : 0;
    // The LSF runs count single factors, not bands, so the factors are first laid out in stream
    // order: 21 for long blocks, 36 for short, 6 + 27 = 33 for mixed.
    std::vector<int> flat;
    if (shortBlocks) {
        if (mixed)
            for (int b = 0; b < 6; ++b)
                flat.push_back(sf.longSf[b]);
        for (int b = mixed ? 3 : 0; b < 12; ++b)
            for (int win = 0; win < 3; ++win)
                flat.push_back(sf.shortSf[b][win]);
    } else {
        for (int b = 0; b < 21; ++b)
            flat.push_back(sf.longSf[b]);
    }
    size_t at = 0;
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < mp3::kLsfNrOfSfb[table][kind][part] && at < flat.size(); ++i, ++at)
            if (!putScaleFactor(w, flat[at], slen[part], error))
                return false;
    return true;
}

// Writes the code word, then the extra bits and sign of x, then those of y. With 4 linbits, x =
// -20 is coded as 15, an extra field of 5 and a sign bit of 1.
bool putPair(BitWriter& w, int x, int y, int tableSelect, std::string* error)
{
    const mp3::HuffTable& t = mp3::kHuffPairTables[tableSelect & 31];
    if (!t.codes)
        return x == 0 && y == 0 ? true : fail(error, "non-zero pair in a table without codes");
    const int ax = std::abs(x);
    const int ay = std::abs(y);
    // With linbits, 15 is the escape value and the field adds up to 2^linbits - 1, so 4 linbits
    // reach 30. Without them the table's own size is the limit.
    const int maxLin = t.linbits ? 15 + (1 << t.linbits) - 1 : t.xlen - 1;
    if (ax > maxLin || ay > maxLin)
        return fail(error, "pair value too large for table " + std::to_string(tableSelect));
    const int cx = std::min(ax, 15);
    const int cy = std::min(ay, 15);
    const mp3::HuffCode& code = t.codes[cx * t.ylen + cy];
    w.put(code.code, code.length);
    if (t.linbits && cx == 15)
        w.put(static_cast<uint32_t>(ax - 15), t.linbits);
    if (ax)
        w.put(x < 0 ? 1u : 0u, 1);
    if (t.linbits && cy == 15)
        w.put(static_cast<uint32_t>(ay - 15), t.linbits);
    if (ay)
        w.put(y < 0 ? 1u : 0u, 1);
    return true;
}

// Codes the values as pairs up to count1Start, then as quadruples up to the last non-zero value;
// the zeros after that cost no bits. Sets si.bigValues, so it must run before the side information
// is written.
bool writeHuffman(BitWriter& w, GranuleChannel& gc, const FramePlan& plan, std::string* error)
{
    MP3SideInfo& si = gc.sideInfo;
    const int32_t* v = gc.values;
    int end = 576;
    while (end > 0 && v[end - 1] == 0)
        --end;
    // count1 region: whole quadruples of magnitude <= 1 at the tail.
    int count1Start = (end + 1) & ~1;
    while (count1Start >= 4 && count1Start - 4 >= 0) {
        bool small = true;
        for (int i = count1Start - 4; i < count1Start; ++i)
            small = small && std::abs(v[i]) <= 1;
        if (!small)
            break;
        count1Start -= 4;
    }
    // Keep the count-1 region whole quadruples from its start up to a multiple of 4 past `end`.
    si.bigValues = count1Start / 2;
    // Each version has three sampling rates, so the MPEG-1 rows start at 3.
    const int row = plan.header.versionId * 3 + plan.header.samplingIndex;
    const int16_t* sfbLong = mp3::_ipp_pMP3SfbTableLong[row];
    int region1;
    int region2;
    // Window switching sends no region counts, so the boundaries are fixed. Ending region 1 at 576
    // leaves region 2 empty, which matters because only two table numbers are sent.
    if (si.winSwitch) {
        region1 = si.blockType == 2 ? 36 : sfbLong[8];
        region2 = 576;
    } else {
        // The counts are stored one too low: region0Count 5 and region1Count 3 end the regions at
        // bands 6 and 10. Large counts can add up to 24, hence the limit to the last boundary, 22.
        region1 = sfbLong[std::min(si.region0Count + 1, 22)];
        region2 = sfbLong[std::min(si.region0Count + si.region1Count + 2, 22)];
    }
    const int bigEnd = count1Start;
    region1 = std::min(region1, bigEnd);
    region2 = std::min(std::max(region2, region1), bigEnd);
    for (int i = 0; i < bigEnd; i += 2) {
        const int region = i < region1 ? 0 : (i < region2 ? 1 : 2);
        if (!putPair(w, v[i], v[i + 1], si.tableSelect[region], error))
            return false;
    }
    const mp3::HuffCode* quad = mp3::kHuffQuadTables[si.count1TableSelect & 1];
    for (int i = count1Start; i < end; i += 4) {
        if (i + 4 > 576)
            return fail(error, "count-1 region past the granule");
        int index = 0;
        // The first value gives the highest bit: 1, 0, 0, -1 has index 9, and its code is followed
        // by the sign bits 0 and 1.
        for (int k = 0; k < 4; ++k)
            index = index * 2 + (v[i + k] != 0 ? 1 : 0);
        w.put(quad[index].code, quad[index].length);
        for (int k = 0; k < 4; ++k)
            if (v[i + k])
                w.put(v[i + k] < 0 ? 1u : 0u, 1);
    }
    return true;
}

} // namespace

// The layer field's code for Layer III is 1, and a protection bit of 1 means that no CRC follows.
// Fields not set here stay zero.
MP3FrameHeader makeHeader(
    int versionId, int samplingIndex, int bitRateIndex, int channelMode, int modeExtension)
{
    MP3FrameHeader h {};
    h.versionId = versionId;
    h.layer = 1;
    h.protectionBit = 1;
    h.bitRateIndex = bitRateIndex;
    h.samplingIndex = samplingIndex;
    h.channelMode = channelMode;
    h.modeExtension = modeExtension;
    h.homeCopy = 1;
    return h;
}

std::vector<uint8_t> writeFrame(FramePlan& plan, std::string* error)
{
    const MP3FrameHeader& h = plan.header;
    const bool mpeg1 = h.versionId == 1;
    const int channels = h.channelMode == 3 ? 1 : 2;
    const int granules = mpeg1 ? 2 : 1;

    // Main data first, to learn every part23Length.
    BitWriter main;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleChannel& gc = plan.granule[gr][ch];
            if (!mpeg1) {
                const bool intensityCase = ch == 1 && h.channelMode == 1 && (h.modeExtension & 1);
                // LSF sends no preFlag bit; a reader derives it from sfCompress, so the plan gets
                // the same derived value.
                gc.sideInfo.preFlag = !intensityCase && gc.sideInfo.sfCompress >= 500 ? 1 : 0;
            }
            // The length covers scale factors and Huffman bits together. Granules follow one
            // another without byte alignment, so it is a difference of bit counts, and its field
            // has 12 bits.
            const int start = main.count();
            if (!writeScaleFactors(main, plan, gr, ch, error) || !writeHuffman(main, gc, plan, error))
                return {};
            gc.sideInfo.part23Length = main.count() - start;
            if (gc.sideInfo.part23Length > 4095) {
                fail(error, "granule longer than 4095 bits");
                return {};
            }
        }
    }

    BitWriter out;
    out.put(0xFFF, 12);
    out.put(static_cast<uint32_t>(h.versionId), 1);
    out.put(static_cast<uint32_t>(h.layer), 2);
    out.put(static_cast<uint32_t>(h.protectionBit), 1);
    out.put(static_cast<uint32_t>(h.bitRateIndex), 4);
    out.put(static_cast<uint32_t>(h.samplingIndex), 2);
    out.put(static_cast<uint32_t>(h.paddingBit), 1);
    out.put(static_cast<uint32_t>(h.privateBit), 1);
    out.put(static_cast<uint32_t>(h.channelMode), 2);
    out.put(static_cast<uint32_t>(h.modeExtension), 2);
    out.put(static_cast<uint32_t>(h.copyRestriction), 1);
    out.put(static_cast<uint32_t>(h.homeCopy), 1);
    out.put(static_cast<uint32_t>(h.emphasis), 2);
    // This only reserves bytes 4 and 5; the real CRC needs the finished side information and
    // replaces them below.
    if (!h.protectionBit)
        out.put(static_cast<uint32_t>(h.crcWord), 16);

    // The private bits bring the side information to whole bytes: 32 for MPEG-1 stereo, 17 for
    // mono, 17 and 9 for LSF. Appending the main data bytewise relies on this.
    out.put(static_cast<uint32_t>(plan.mainDataBegin), mpeg1 ? 9 : 8);
    out.put(static_cast<uint32_t>(plan.privateBits), mpeg1 ? (channels == 1 ? 5 : 3) : channels);
    if (mpeg1)
        for (int ch = 0; ch < channels; ++ch)
            for (int b = 0; b < 4; ++b)
                out.put(static_cast<uint32_t>(plan.scfsi[ch][b]), 1);
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const MP3SideInfo& si = plan.granule[gr][ch].sideInfo;
            out.put(static_cast<uint32_t>(si.part23Length), 12);
            out.put(static_cast<uint32_t>(si.bigValues), 9);
            out.put(static_cast<uint32_t>(si.globalGain), 8);
            out.put(static_cast<uint32_t>(si.sfCompress), mpeg1 ? 4 : 9);
            out.put(static_cast<uint32_t>(si.winSwitch), 1);
            // Both branches write 22 bits, so the side information has the same size for every
            // block type.
            if (si.winSwitch) {
                out.put(static_cast<uint32_t>(si.blockType), 2);
                out.put(static_cast<uint32_t>(si.mixedBlock), 1);
                out.put(static_cast<uint32_t>(si.tableSelect[0]), 5);
                out.put(static_cast<uint32_t>(si.tableSelect[1]), 5);
                for (int w = 0; w < 3; ++w)
                    out.put(static_cast<uint32_t>(si.subBlockGain[w]), 3);
            } else {
                for (int r = 0; r < 3; ++r)
                    out.put(static_cast<uint32_t>(si.tableSelect[r]), 5);
                out.put(static_cast<uint32_t>(si.region0Count), 4);
                out.put(static_cast<uint32_t>(si.region1Count), 3);
            }
            if (mpeg1)
                out.put(static_cast<uint32_t>(si.preFlag), 1);
            out.put(static_cast<uint32_t>(si.sfScale), 1);
            out.put(static_cast<uint32_t>(si.count1TableSelect), 1);
        }
    }
    std::vector<uint8_t> frame = out.bytes();
    if (!h.protectionBit) {
        // The protection word: CRC-16 (polynomial 0x8005, all ones at the start) over header
        // bytes 2 and 3 and the side information that follows the word.
        uint32_t crc = 0xFFFF;
        auto add = [&crc](uint8_t byte) {
            for (int bit = 7; bit >= 0; --bit) {
                const bool feedback = ((crc >> 15) & 1) != ((byte >> bit) & 1);
                crc = (crc << 1) & 0xFFFF;
                if (feedback)
                    crc ^= 0x8005;
            }
        };
        // At this point the frame holds just header and side information, so the loop cannot reach
        // main data. Starting at 6 leaves out the CRC word itself.
        add(frame[2]);
        add(frame[3]);
        for (size_t i = 6; i < frame.size(); ++i)
            add(frame[i]);
        plan.header.crcWord = static_cast<int>(crc);
        frame[4] = static_cast<uint8_t>(crc >> 8);
        frame[5] = static_cast<uint8_t>(crc & 0xFF);
    }
    frame.insert(frame.end(), main.bytes().begin(), main.bytes().end());
    const int frameBytes = mp3::kFrameBytes[h.versionId][h.samplingIndex][h.bitRateIndex] + h.paddingBit;
    if (static_cast<int>(frame.size()) > frameBytes) {
        fail(error,
            "frame content (" + std::to_string(frame.size()) + " bytes) exceeds the frame ("
                + std::to_string(frameBytes) + ")");
        return {};
    }
    // The check above ensures that this only lengthens the frame, filling the rest with zero
    // bytes.
    frame.resize(static_cast<size_t>(frameBytes), 0);
    return frame;
}

} // namespace mp3w
