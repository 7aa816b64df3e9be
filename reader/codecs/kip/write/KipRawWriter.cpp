// Raw image files: the header field by field, then the buffer in one write.
#include "reader/codecs/kip/write/KipRawWriter.h"

#include "reader/codecs/kip/write/KipWriteErrors.h"

#include <cstdint>

namespace {

void putLe16(std::uint8_t* at, std::int32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLe32(std::uint8_t* at, std::int32_t value)
{
    putLe16(at, value);
    // putLe16 keeps only the low 16 bits of its argument, so the shift supplies the upper half:
    // 0x00012345 is stored as 45 23 01 00.
    putLe16(at + 2, value >> 16);
}

} // namespace

int kp_rawRefusal(const PlanarImage* image) noexcept
{
    const std::int32_t* header = image->header;
    if (header[kKipWidth] < 1 || header[kKipWidth] > kKipMaxSide)
        return kKipWriteBadWidth;
    if (header[kKipHeight] < 1 || header[kKipHeight] > kKipMaxSide)
        return kKipWriteBadHeight;
    if (header[kKipPlanes] < 1 || header[kKipPlanes] > 4)
        return kKipWriteBadPlanes;
    // A missing buffer gets the same code as a size of 0, and is tested first.
    return image->pixels == nullptr || kp_buffer_bytes(header) == 0 ? kKipWriteBadPixelSize : 0;
}

// Rechecks nothing: the caller must have had 0 from kp_rawRefusal, since a side above 65535 would
// be cut to its low 16 bits here.
int kp_writeRaw(std::FILE* stream, const PlanarImage* image) noexcept
{
    std::uint8_t head[kKipRawHeaderBytes] = {};
    head[0] = 'M';
    const int words[] = { kKipWord0, kKipWord1, kKipWidth, kKipHeight, kKipDepth, kKipMode, kKipPlanes };
    // Word i lands at 1 + 2i, so the last one, planes, fills bytes 13 and 14 and the resolutions
    // can start at 15.
    for (int i = 0; i < 7; ++i)
        putLe16(head + 1 + 2 * i, image->header[words[i]]);
    putLe32(head + 15, image->header[kKipXResolution]);
    putLe32(head + 19, image->header[kKipYResolution]);
    if (std::fwrite(head, 1, sizeof head, stream) != sizeof head)
        return kKipWriteFailed;
    const auto bytes = static_cast<std::size_t>(kp_buffer_bytes(image->header));
    return std::fwrite(image->pixels, 1, bytes, stream) == bytes ? 0 : kKipWriteFailed;
}
