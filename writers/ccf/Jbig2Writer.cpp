#include "writers/ccf/Jbig2Writer.h"

#include "writers/ccf/ByteWriter.h"

#include <stdexcept>
#include <string>

namespace ccfgen {
namespace {

const uint8_t kFileId[8] = { 0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A };
const uint32_t kAsciiCommentExtension = 0x20000000;

struct Segment {
    uint8_t type;
    uint32_t page; // page association
    std::vector<uint32_t> referredTo;
    std::vector<uint8_t> data;
};

// Segment header: number (4), flags (1: type in bits 0-5, bit 6 a 4-byte page association),
// referred-to count and retention flags (short form: count in the top 3 bits of one byte; long
// form: 7 in the top 3 bits and a 29-bit count over 4 bytes, then ceil((count + 1) / 8) bytes of
// retention flags), the referred-to numbers, the page association (1 or 4), the data length (4).
void putSegmentHeader(
    std::vector<uint8_t>& out, uint32_t number, const Segment& segment, const Jbig2FileOptions& options)
{
    putU32(out, number);
    putU8(out, segment.type | (options.longPageAssociation ? 0x40 : 0));
    const uint32_t count = static_cast<uint32_t>(segment.referredTo.size());
    if (options.longReferredCount && count > 4) {
        putU32(out, 0xE0000000u | count);
        for (uint32_t i = 0; i < (count + 1 + 7) / 8; ++i)
            putU8(out, 0);
    } else {
        if (count > 4)
            throw std::invalid_argument("more than 4 referred-to segments need the long form");
        putU8(out, count << 5);
    }
    for (uint32_t referred : segment.referredTo) {
        if (number <= 256)
            putU8(out, referred);
        else if (number <= 65536)
            putU16(out, referred);
        else
            putU32(out, referred);
    }
    if (options.longPageAssociation)
        putU32(out, segment.page);
    else
        putU8(out, segment.page);
    putU32(out, static_cast<uint32_t>(segment.data.size()));
}

// Page information: width (4), height (4), x and y resolution (4 each, 0: unknown), flags (1:
// nothing set, so the default pixel is 0 and regions combine by OR), striping (2: none).
std::vector<uint8_t> pageInformation(const Bitmap& page)
{
    std::vector<uint8_t> data;
    putU32(data, static_cast<uint32_t>(page.width));
    putU32(data, static_cast<uint32_t>(page.height));
    putU32(data, 0);
    putU32(data, 0);
    putU8(data, 0);
    putU16(data, 0);
    return data;
}

// Immediate generic region: region information (width 4, height 4, x 4, y 4, combination
// operator 1), generic region flags (1: bit 0 MMR, bits 1-2 GBTEMPLATE, bit 3 TPGDON), the
// adaptive pixels (x, y signed bytes; four pairs for template 0, one for the others), the code.
std::vector<uint8_t> genericRegion(const Bitmap& page, const Jbig2FileOptions& options)
{
    const GenericRegionCoding& coding = options.coding;
    std::vector<uint8_t> data;
    putU32(data, static_cast<uint32_t>(options.regionWidth ? options.regionWidth : page.width));
    putU32(data, static_cast<uint32_t>(options.regionHeight ? options.regionHeight : page.height));
    putU32(data, 0);
    putU32(data, 0);
    putU8(data, 0);
    putU8(data, (coding.templateId << 1) | (coding.typicalPrediction ? 0x08 : 0));
    if (!options.writtenAtBytes.empty()) {
        for (int8_t value : options.writtenAtBytes)
            putU8(data, static_cast<uint8_t>(value));
    } else {
        const std::vector<AtPixel> at
            = coding.atPixels.empty() ? nominalAtPixels(coding.templateId) : coding.atPixels;
        for (const AtPixel& pixel : at) {
            putU8(data, static_cast<uint8_t>(static_cast<int8_t>(pixel.dx)));
            putU8(data, static_cast<uint8_t>(static_cast<int8_t>(pixel.dy)));
        }
    }
    std::vector<uint8_t> code;
    if (options.regionWidth || options.regionHeight) {
        Bitmap region(options.regionWidth ? options.regionWidth : page.width,
            options.regionHeight ? options.regionHeight : page.height);
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x)
                region.set(x, y, page.at(x, y));
        code = encodeGenericRegion(region, coding);
    } else {
        code = encodeGenericRegion(page, coding);
    }
    if (options.dropEndMarker)
        code.resize(code.size() - 2);
    putBytes(data, code);
    return data;
}

// ASCII comment: the extension type (4), then name and value strings, each ended by a zero byte,
// and a zero byte after the last pair.
std::vector<uint8_t> comment()
{
    std::vector<uint8_t> data;
    putU32(data, kAsciiCommentExtension);
    const std::string text = std::string("Title") + '\0' + "plane fixture" + '\0' + '\0';
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

} // namespace

std::vector<uint8_t> writeJbig2File(const Bitmap& page, const Jbig2FileOptions& options)
{
    if (page.width < 1 || page.height < 1)
        throw std::invalid_argument("a page needs at least one pixel");
    const uint32_t first = options.firstSegmentNumber;
    std::vector<Segment> segments;
    segments.push_back({ kSegmentPageInformation, 1, {}, pageInformation(page) });
    if (options.pageInformationTwice)
        segments.push_back({ kSegmentPageInformation, 1, {}, pageInformation(page) });
    if (options.commentSegment) {
        // The long form names the page information seven times: a count the short form cannot
        // hold, with one byte of retention flags as a count of 7 and one of 1 both need.
        const std::vector<uint32_t> referred(options.longReferredCount ? 7 : 1, first);
        segments.push_back({ kSegmentExtension, 1, referred, comment() });
    }
    segments.push_back({ kSegmentImmediateGenericRegion, 1, {}, genericRegion(page, options) });
    if (options.endOfPage)
        segments.push_back({ kSegmentEndOfPage, 1, {}, {} });
    segments.push_back({ kSegmentEndOfFile, 0, {}, {} });

    std::vector<uint8_t> out(std::begin(kFileId), std::end(kFileId));
    // File header flags: bit 0 set for the sequential organisation (each header followed by its
    // data), clear for random access (every header, then every data part); bit 1 set when the
    // number of pages is not given.
    putU8(out, (options.sequential ? 0x01 : 0x00) | (options.pageCountGiven ? 0x00 : 0x02));
    if (options.pageCountGiven)
        putU32(out, 1);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        putSegmentHeader(out, first + static_cast<uint32_t>(i), segments[i], options);
        if (options.sequential)
            putBytes(out, segments[i].data);
    }
    if (!options.sequential)
        for (const Segment& segment : segments)
            putBytes(out, segment.data);
    return out;
}

} // namespace ccfgen
