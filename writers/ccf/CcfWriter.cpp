/*
 * Serialises a CCF frame in one forward pass, and wraps layer streams in blocks with a short
 * header of their own. The frame length is summed before anything is written, because it stands
 * ahead of the parts it covers. Layer blocks are not counted in it; the caller appends them behind
 * the finished frame.
 */
#include "writers/ccf/CcfWriter.h"

#include "writers/ccf/ByteWriter.h"

#include <stdexcept>

namespace ccfgen {

std::vector<uint8_t> writeCcfFrame(const CcfFrameFields& fields)
{
    if (fields.versionText.size() != 4)
        throw std::invalid_argument("the version text is four characters");
    // The 2 stands for the tone parameter, which lies between parts 3 and 4 and has no entry in
    // the length table.
    uint64_t frameLength = kCcfBody + 2;
    for (const std::vector<uint8_t>& part : fields.parts)
        frameLength += part.size();
    // Passing this test also means that each part's size fits its 32-bit field below.
    if (frameLength > 0xFFFFFFFFu)
        throw std::invalid_argument("a frame is below 4 GiB");
    // Reserved whole first: growing from the six magic bytes misleads the optimiser's bounds
    // analysis of the copy that follows.
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(frameLength));
    for (uint8_t byte : { uint8_t('D'), uint8_t('M'), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0) })
        out.push_back(byte);
    for (char c : fields.versionText)
        out.push_back(static_cast<uint8_t>(c));
    // The order of these writes is the layout: the fields up to the part lengths must add up to 65
    // bytes, or the kCcf offsets no longer match.
    putU32(out, static_cast<uint32_t>(frameLength));
    putU8(out, 0);
    putU32(out, fields.width);
    putU32(out, fields.height);
    putU32(out, fields.xResolution);
    putU32(out, fields.yResolution);
    for (uint8_t bits : fields.levelBits)
        putU8(out, bits);
    putU32(out, fields.unusedParameter);
    putU8(out, fields.colourMode);
    putU8(out, fields.layer1Type);
    putU8(out, fields.layer2Type);
    putU32(out, fields.reservedZero);
    for (const std::vector<uint8_t>& part : fields.parts)
        putU32(out, static_cast<uint32_t>(part.size()));
    putBytes(out, fields.parts[0]);
    putBytes(out, fields.parts[1]);
    putBytes(out, fields.parts[2]);
    putBytes(out, fields.parts[3]);
    putU16(out, fields.tone);
    putBytes(out, fields.parts[4]);
    return out;
}

std::vector<uint8_t> writeLayerBlock(uint8_t type, const std::vector<uint8_t>& stream)
{
    if (stream.size() >= (1u << 24))
        throw std::invalid_argument("a layer block holds less than 16 MiB");
    const auto length = static_cast<uint32_t>(stream.size());
    std::vector<uint8_t> out;
    // Written byte by byte to get the low byte first: 70000 becomes 0x70, 0x11, 0x01. The length
    // covers the stream alone, without the five header bytes.
    putU8(out, length & 0xFF);
    putU8(out, (length >> 8) & 0xFF);
    putU8(out, (length >> 16) & 0xFF);
    putU8(out, 0);
    putU8(out, type);
    putBytes(out, stream);
    return out;
}

// The caller must supply four readable bytes. For a block from writeLayerBlock the fourth is 0, so
// the result is the stream's size.
uint64_t layerBlockLength(const uint8_t* block)
{
    return block[0] + 256ull * block[1] + 65536ull * block[2] + 1677216ull * block[3];
}

} // namespace ccfgen
