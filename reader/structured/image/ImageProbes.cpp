// Picture header probes.
#include "reader/structured/image/ImageProbes.h"

#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/xml/GuardedEntryReads.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Signature (8), chunk length (4), chunk type (4), width (4), height (4) and the bit depth byte at
// offset 24.
constexpr std::size_t kPngProbeBytes = 25;
constexpr std::size_t kCcfHeaderBytes = 41;
constexpr std::uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

std::uint32_t be32(const std::uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, since a first byte of 0x80 or more
    // shifted by 24 would not fit a signed int. The bytes 00 00 02 80 give 640.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Reads exactly `length` bytes at offset 0, looping over short reads; false when fewer came.
bool readHead(const ImageEntryReader& read, std::uint8_t* buffer, std::uint32_t length)
{
    std::uint32_t have = 0;
    while (have < length) {
        const int n = read(have, length - have, buffer + have);
        // Zero counts as failure as well as a negative result: at the end of the entry the loop
        // would otherwise never finish.
        if (n <= 0)
            return false;
        // The cap keeps `have` from passing `length` even if a reader reports more than it was
        // asked for; otherwise `length - have` would wrap.
        have += static_cast<std::uint32_t>(std::min<int>(n, static_cast<int>(length - have)));
    }
    return true;
}

ImageHeader probedHeader(std::int32_t width, std::int32_t height)
{
    ImageHeader header;
    header.width = width;
    header.height = height;
    header.bitsPerSample = 16;
    header.planes = 1;
    return header;
}

} // namespace

ImageEntryReader containerEntryReader(const char* entryName)
{
    // The closure owns a copy of the name, so the reader may outlive the caller's string.
    std::string name = entryName ? entryName : "";
    return [name](std::uint32_t offset, std::uint32_t length, std::uint8_t* buffer) {
        std::uint32_t count = 0;
        const int status = readContainerEntryGuarded(
            documentSource().openBookHandle(), name.c_str(), offset, length, &count, buffer);
        if (status < 0 || count > length)
            return -1;
        return static_cast<int>(count);
    };
}

ImageEntryReader memoryEntryReader(const std::uint8_t* data, std::size_t size)
{
    return [data, size](std::uint32_t offset, std::uint32_t length, std::uint8_t* buffer) {
        // This test comes first so that `size - offset` below cannot wrap; 0 tells the caller the
        // data has ended.
        if (offset >= size)
            return 0;
        // The last bound keeps the count positive when it is returned as an int.
        const std::size_t n = std::min<std::size_t>({ length, size - offset, 0x7FFFFFFF });
        std::memcpy(buffer, data + offset, n);
        return static_cast<int>(n);
    };
}

int probePngImage(const ImageEntryReader& read, ImageHeader* header)
{
    std::uint8_t head[kPngProbeBytes] = {};
    if (!readHead(read, head, kPngProbeBytes))
        return -1;
    // Only a PNG signature followed by the IHDR chunk gives a size worth laying out.
    if (std::memcmp(head, kPngSignature, sizeof kPngSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return -1;
    const std::uint32_t width = be32(head + 16);
    const std::uint32_t height = be32(head + 20);
    // Sides above 0x7FFFFFFF would turn negative in the signed header fields.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return -1;
    *header = probedHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    header->oneBit = head[24] == 1 ? 1 : 0;
    return 0;
}

int probeJpegImage(const ImageEntryReader& read, ImageHeader* header)
{
    JpegSizeProbe probe;
    probe.open(read);
    // open() returns 1 even when no frame header was found, so success is judged by the size
    // alone.
    if (probe.width() <= 0 || probe.height() <= 0)
        return -1;
    *header = probedHeader(probe.width(), probe.height());
    return 0;
}

int probeCcfImage(const ImageEntryReader& read, ImageHeader* header)
{
    std::uint8_t head[kCcfHeaderBytes] = {};
    if (!readHead(read, head, kCcfHeaderBytes))
        return -1;
    const std::int32_t width = ccf_header_width(head);
    const std::int32_t height = ccf_header_height(head);
    // A version the decoder refuses gives -1: no size to lay out.
    if (width <= 0 || height <= 0)
        return -1;
    *header = probedHeader(width, height);
    return 0;
}

int probeImage(int type, const ImageEntryReader& read, ImageHeader* header)
{
    switch (type) {
    case kImagePng:
        return probePngImage(read, header);
    case kImageJpeg:
        return probeJpegImage(read, header);
    case kImageCcf:
        return probeCcfImage(read, header);
    default:
        return -1;
    }
}

int JpegSizeProbe::open(const ImageEntryReader& read)
{
    // Only the address is kept, so the reader must live as long as bytes are read through this
    // probe. Resetting every field lets one probe be opened again for another picture.
    read_ = &read;
    position_ = 0;
    nextOffset_ = 0;
    count_ = -1;
    exhausted_ = false;
    width_ = 0;
    height_ = 0;
    scan();
    return 1;
}

bool JpegSizeProbe::atEnd() const
{
    // Turns true only after a refill has failed, not when the last byte is handed out. A loop
    // testing it can therefore still get one zero from readByte() past the end.
    return exhausted_ && position_ >= count_;
}

int JpegSizeProbe::readByte()
{
    if (count_ > 0 && position_ < count_)
        return buffer_[position_++];
    if (exhausted_ || !read_)
        return 0;
    const int n = (*read_)(nextOffset_, sizeof buffer_, buffer_);
    // A count larger than the buffer is treated like the end, since it cannot describe what the
    // buffer holds.
    if (n <= 0 || n > static_cast<int>(sizeof buffer_)) {
        exhausted_ = true;
        count_ = 0;
        position_ = 0;
        return 0;
    }
    count_ = n;
    // Advances by what was delivered, not by the buffer size, so a short read leaves no gap: after
    // 512 and then 100 bytes the next refill starts at 612.
    nextOffset_ += static_cast<std::uint32_t>(n);
    position_ = 1;
    return buffer_[0];
}

int JpegSizeProbe::readWord()
{
    // The high byte needs its own statement, because the operands of `|` may be evaluated in
    // either order.
    const int high = readByte();
    return high << 8 | readByte();
}

void JpegSizeProbe::scan()
{
    while (!atEnd()) {
        if (readByte() != 0xFF)
            continue;
        int marker = readByte();
        // Any number of 0xFF fill bytes may stand before a marker.
        while (marker == 0xFF && !atEnd())
            marker = readByte();
        if (marker == 0xC0 || marker == 0xC2) {
            readWord(); // segment length
            readByte(); // sample precision
            // Height stands before width in a frame header: after the precision byte, 01 E0 02 80
            // means 480 high and 640 wide.
            const int height = readWord();
            const int width = readWord();
            // A header cut off by the entry's end read zeros, not a size.
            if (!exhausted_) {
                height_ = height;
                width_ = width;
            }
            return;
        }
        // Markers that stand alone: start of image, the temporary marker, the restart markers
        // and end of image; a zero is a stuffed byte of entropy-coded data.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            continue;
        // The length counts its own two bytes, hence the loop from 2: a length of 16 skips 14
        // bytes. Skipping the contents matters, since an embedded thumbnail may carry a frame
        // header of its own.
        const int length = readWord();
        for (int i = 2; i < length && !atEnd(); ++i)
            readByte();
    }
}
