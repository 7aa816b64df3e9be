/*
 * Puts together JBIG2 data parts and whole files from raw fields without checking them, so a
 * caller can state lengths, sizes or flags that disagree with the contents. The data builders
 * return bytes for a segment's data, and the assembler lays out headers and data in random-access
 * order. The plain page function bypasses both and goes through the general file writer.
 */
#include "writers/ccf/Jbig2Segments.h"

#include "writers/ccf/ByteWriter.h"
#include "writers/ccf/Jbig2Writer.h"

namespace ccfgen {

std::vector<uint8_t> pageInformationData(uint32_t width, uint32_t height, uint8_t pageFlags)
{
    std::vector<uint8_t> data;
    putU32(data, width);
    putU32(data, height);
    putU32(data, 0); // x resolution
    putU32(data, 0); // y resolution
    putU8(data, pageFlags);
    putU16(data, 0); // striping: none
    return data;
}

std::vector<uint8_t> genericRegionData(
    uint32_t width, uint32_t height, uint8_t flags, const std::vector<uint8_t>& coded, int8_t atX, int8_t atY)
{
    GenericRegionHeader header;
    header.width = width;
    header.height = height;
    header.flags = flags;
    header.atBytes = { atX, atY };
    return genericRegionData(header, coded);
}

uint8_t genericRegionFlags(int templateId, bool typicalPrediction)
{
    // Template 2 with prediction gives 4 | 8 = 0x0C; bit 0 (MMR) stays clear for any template.
    return static_cast<uint8_t>((templateId << 1) | (typicalPrediction ? kTypicalPredictionFlag : 0));
}

std::vector<uint8_t> genericRegionData(const GenericRegionHeader& header, const std::vector<uint8_t>& coded)
{
    std::vector<uint8_t> data;
    putU32(data, header.width);
    putU32(data, header.height);
    putU32(data, header.x);
    putU32(data, header.y);
    putU8(data, header.combinationOperator);
    putU8(data, header.flags);
    // The number of bytes is not matched against the template in flags; -1 goes out as 0xFF.
    for (int8_t value : header.atBytes)
        putU8(data, static_cast<uint8_t>(value));
    putBytes(data, coded);
    return data;
}

std::vector<uint8_t> assembleJbig2File(const std::vector<Jbig2RawSegment>& segments, uint8_t fileFlags)
{
    std::vector<uint8_t> file = { 0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, fileFlags };
    if ((fileFlags & 0x02) == 0)
        putU32(file, 1);
    for (const Jbig2RawSegment& segment : segments) {
        putU32(file, segment.number);
        // An association of 300 takes 4 bytes and sets bit 6, which makes this header 14 bytes
        // long instead of 11.
        const bool longAssociation = segment.pageAssociation > 255;
        putU8(file, segment.type | (longAssociation ? 0x40 : 0));
        putU8(file, 0); // no referred-to segments
        if (longAssociation)
            putU32(file, segment.pageAssociation);
        else
            putU8(file, segment.pageAssociation);
        // An override changes the stated length alone; the data below is still written whole.
        putU32(file, segment.overrideLength ? segment.length : static_cast<uint32_t>(segment.data.size()));
    }
    for (const Jbig2RawSegment& segment : segments)
        putBytes(file, segment.data);
    return file;
}

std::vector<uint8_t> writeJbig2Page(const Bitmap& page, bool typicalPrediction)
{
    Jbig2FileOptions options;
    options.coding.templateId = 2;
    options.coding.typicalPrediction = typicalPrediction;
    return writeJbig2File(page, options);
}

} // namespace ccfgen
