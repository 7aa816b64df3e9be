// Bit-plane layers: the plane stream is split into its JBIG2 files, each is decoded once and its
// page ORed into one bit of the target plane.
#include "reader/codecs/ccf/BitPlaneLayer.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns a stream of JBIG2 files into the bits of one plane. readPlaneStreamTable locates the files
// and checks the whole table before any is decoded; each file is then opened, its page size
// compared with the target, its bitmap allocated, decoded, merged and released.
// jbig2_planes_decode merges through a PlanarImage, by way of jbig2_decode_plane and
// jbig2_page_to_plane, and can have the image made by the first page. jbig2_planes_decode_into
// writes to a caller's raw plane through decodePageIntoPlane. The first file carries the highest
// bit used, the last one bit 0.
constexpr std::uint8_t kPlaneStreamVersion = 1;
constexpr int kMaxPlanes = 8;

// Bit order reversed within a byte: the page is most significant bit first, 1-bit planar images
// least significant bit first.
constexpr std::uint8_t reverseBits(std::uint8_t v)
{
    std::uint8_t r = 0;
    // Bit i moves to bit 7 − i: 0xC1 becomes 0x83.
    for (int i = 0; i < 8; ++i)
        r = static_cast<std::uint8_t>(r | (((v >> i) & 1) << (7 - i)));
    return r;
}

struct BitReversal {
    std::uint8_t table[256] = {};
    constexpr BitReversal()
    {
        for (int v = 0; v < 256; ++v)
            table[v] = reverseBits(static_cast<std::uint8_t>(v));
    }
};
// Evaluated at compile time, so the row copy for 1-bit targets costs one lookup per byte.
constexpr BitReversal kBitReversal;

std::uint32_t readBe32(const std::uint8_t* p) noexcept
{
    // Each byte is widened to unsigned before the shift; promoted to a signed int, a top byte of
    // 0x80 or more would reach the sign bit.
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8)
        | p[3];
}

// The first page's size fits the target (or there is no target): checked before the page bitmap
// is allocated, so a hostile page size costs nothing.
bool pageFitsTarget(const Jbig2Page& page, const PlanarImage* image) noexcept
{
    if (image == nullptr)
        return true;
    // Negative sides are refused before the casts, which would turn −1 into 4294967295 and let it
    // equal a page of that width.
    return kp_width(image) >= 0 && kp_height(image) >= 0
        && page.width == static_cast<std::uint32_t>(kp_width(image))
        && page.height == static_cast<std::uint32_t>(kp_height(image));
}

} // namespace

namespace {

// For each bitmap byte (leftmost pixel in its top bit), the 8 bytes in memory order holding 1 for
// each set pixel.
const std::array<std::uint64_t, 256>& spreadBits()
{
    // Byte 0xA0 gives the lanes 1, 0, 1, 0, 0, 0, 0, 0. Building the entry with memcpy fixes the
    // order in memory, so the users, which also load and store with memcpy, work on either byte
    // order.
    static const std::array<std::uint64_t, 256> table = [] {
        std::array<std::uint64_t, 256> out {};
        for (unsigned byte = 0; byte < 256; ++byte) {
            std::uint8_t lanes[8] = {};
            for (int k = 0; k < 8; ++k)
                lanes[k] = (byte & (0x80u >> k)) != 0 ? 1 : 0;
            std::memcpy(&out[byte], lanes, 8);
        }
        return out;
    }();
    return table;
}

} // namespace

void jbig2_expand_bits(std::uint32_t width, std::uint32_t height, std::uint8_t* plane, int bit,
    std::uint32_t stride, const std::uint8_t* bitmap) noexcept
{
    // An out-of-range bit becomes the value 0 here, which avoids an invalid shift and makes the
    // call a no-op.
    const std::uint8_t value = bit >= 0 && bit <= 7 ? static_cast<std::uint8_t>(1u << bit) : 0;
    if (value == 0)
        return;
    const std::array<std::uint64_t, 256>& spread = spreadBits();
    const std::uint32_t wholeBytes = width / 8;
    // A width of 13 gives one whole byte and 5 tail pixels, tested with masks 0x80 down to 0x08;
    // the padding bits after them are ignored.
    const std::uint32_t tailPixels = width % 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Target rows are exactly width bytes apart, source rows stride bytes apart. The products
        // are formed in size_t so that a large plane does not wrap 32 bits.
        std::uint8_t* target = plane + std::size_t { y } * width;
        const std::uint8_t* source = bitmap + std::size_t { y } * stride;
        for (std::uint32_t b = 0; b < wholeBytes; ++b, target += 8) {
            const std::uint8_t byte = source[b];
            // Adding nothing changes nothing, so blank stretches are skipped; the loop header
            // still advances the target by eight pixels.
            if (byte == 0)
                continue;
            // Eight byte-wise additions at once, each wrapping within its byte.
            std::uint64_t lanes = 0;
            std::memcpy(&lanes, target, 8);
            const std::uint64_t add = spread[byte] * value;
            const std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
            // The low seven bits of each lane are added without reaching the next lane, and the
            // top bits are joined by XOR, which drops their carry. For 0x90 + 0x10 the low parts
            // give 0x20 and the top bit 0x80, together 0xA0. As this is addition and not OR, a bit
            // that is already set carries upwards: 1 + 1 leaves 2.
            lanes = ((lanes & low) + (add & low)) ^ ((lanes ^ add) & ~low);
            std::memcpy(target, &lanes, 8);
        }
        // The extra byte is read only if tail pixels exist; for a width divisible by 8 it could
        // lie beyond the row.
        const std::uint8_t tail = tailPixels == 0 ? 0 : source[wholeBytes];
        for (std::uint32_t k = 0; tail != 0 && k < tailPixels; ++k) {
            if (tail & (0x80 >> k))
                target[k] = static_cast<std::uint8_t>(target[k] + value);
        }
    }
}

void jbig2_store_bits(std::uint32_t width, std::uint32_t height, std::uint8_t* plane, int bit,
    std::uint32_t stride, const std::uint8_t* bitmap) noexcept
{
    // Unlike jbig2_expand_bits there is no early return: with the value 0 the loops still run and
    // clear the plane. For the same reason zero source bytes are not skipped, as their pixels must
    // be overwritten.
    const std::uint8_t value = bit >= 0 && bit <= 7 ? static_cast<std::uint8_t>(1u << bit) : 0;
    const std::array<std::uint64_t, 256>& spread = spreadBits();
    const std::uint32_t wholeBytes = width / 8;
    const std::uint32_t tailPixels = width % 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* target = plane + std::size_t { y } * width;
        const std::uint8_t* source = bitmap + std::size_t { y } * stride;
        for (std::uint32_t b = 0; b < wholeBytes; ++b, target += 8) {
            // Each lane 0 or 1 times a value below 256: no lane carries into the next.
            const std::uint64_t lanes = spread[source[b]] * value;
            std::memcpy(target, &lanes, 8);
        }
        for (std::uint32_t k = 0; k < tailPixels; ++k)
            target[k] = (source[wholeBytes] & (0x80 >> k)) != 0 ? value : 0;
    }
}

int jbig2_page_to_plane(Jbig2Decoder* decoder, PlanarImage** image, int index) noexcept
{
    // Only the first page of the decoder is used, and its bitmap must already be decoded.
    if (decoder->pageCount < 1)
        return -1;
    const Jbig2Page& page = decoder->pages[0];
    const std::uint32_t width = page.width;
    const std::uint32_t height = page.height;
    PlanarImage* target = *image;
    PlanarImage* made = nullptr;
    if (target != nullptr) {
        if (!pageFitsTarget(page, target))
            return -1;
    } else {
        // Compared as unsigned before the casts to signed header fields, so a huge side cannot
        // turn negative.
        if (width > static_cast<std::uint32_t>(kKipMaxSide)
            || height > static_cast<std::uint32_t>(kKipMaxSide))
            return -1;
        std::int32_t* header = kp_defaultheader();
        if (header == nullptr)
            return -1;
        header[kKipWidth] = static_cast<std::int32_t>(width);
        header[kKipHeight] = static_cast<std::int32_t>(height);
        made = kp_create(header);
        // The header is released as soon as kp_create returns, before the result is tested, so
        // both outcomes free it.
        kp_free_header(header);
        if (made == nullptr)
            return -1;
        target = made;
    }
    // The loops below take their extent from the page but their rows from the bitmap, so the two
    // sizes must agree.
    if (page.bitmap.width != width || page.bitmap.height != height) {
        kp_free(made);
        return -1;
    }
    std::uint8_t* plane = kp_plane(target, 0);
    switch (kp_depth(target)) {
    case 1:
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* source = page.bitmap.data.data() + std::size_t { y } * page.bitmap.stride;
            // Rows of a 1-bit target are taken to be rowBytes apart, while the bitmap's rows are
            // stride apart. These rows are overwritten, not merged, and the index plays no part.
            std::uint8_t* row = plane + std::size_t { y } * page.bitmap.rowBytes;
            for (std::uint32_t b = 0; b < page.bitmap.rowBytes; ++b)
                row[b] = kBitReversal.table[source[b]];
        }
        break;
    case 8:
        // Index 0 addresses bit 7 and index 7 bit 0. The bit is added to what the target already
        // holds.
        jbig2_expand_bits(width, height, plane, 7 - index, page.bitmap.stride, page.bitmap.data.data());
        break;
    default:
        kp_free(made);
        return -1;
    }
    // The caller receives a new image only on success; the failure paths above free it and leave
    // *image null.
    if (made != nullptr)
        *image = made;
    return 0;
}

int jbig2_decode_plane(
    const std::uint8_t* data, std::uint64_t length, PlanarImage** image, int index) noexcept
{
    Jbig2Decoder decoder;
    decoder.data = data;
    decoder.length = length;
    if (jbig2_open(&decoder) != 0)
        return -1;
    Jbig2Page& page = decoder.pages[0];
    int result = -1;
    // The result stays −1 unless every stage succeeds. Once the bitmap is allocated it is freed
    // whatever decoding returns, and an opened decoder is closed on both outcomes.
    if (pageFitsTarget(page, *image) && jbig2_alloc_bitmap(page.width, page.height, &page.bitmap) == 0) {
        if (jbig2_decode_page(&page) == 0)
            result = jbig2_page_to_plane(&decoder, image, index);
        jbig2_free_bitmap(&page.bitmap);
    }
    jbig2_close(&decoder);
    return result;
}

int jbig2_decode_bilevel(const std::uint8_t* data, std::uint64_t length, PlanarImage** image) noexcept
{
    return jbig2_decode_plane(data, length, image, 8);
}

namespace {

// The table of a plane stream: its N JBIG2 files, where each lies and how long it is.
struct PlaneStreamTable {
    int count = 0;
    // N is a single byte, so 255 entries hold any table; the filling loop runs before N is
    // compared with the limit.
    std::uint64_t offsets[255] = {};
    std::uint64_t lengths[255] = {};
};

// Reads the version, N and the lengths, checked against the stream; N must not pass `asked`.
int readPlaneStreamTable(
    const std::uint8_t* stream, std::uint64_t length, int limit, int asked, PlaneStreamTable* table) noexcept
{
    if (stream == nullptr || length < 2 || stream[0] != kPlaneStreamVersion) {
        std::fputs("Now nonsupport!!\n", stderr);
        return -1;
    }
    const int planeCount = stream[1];
    // With three planes the table ends at 2 + 12 = 14, where the first file starts.
    const std::uint64_t tableEnd = 2 + 4 * std::uint64_t(planeCount);
    if (tableEnd > length)
        return -1;
    std::uint64_t offset = tableEnd;
    for (int i = 0; i < planeCount; ++i) {
        table->lengths[i] = readBe32(stream + 2 + 4 * i);
        table->offsets[i] = offset;
        // At most 255 lengths of 32 bits are summed in 64, so the offset cannot wrap and one
        // comparison after the loop covers every file. Bytes after the last file are tolerated.
        offset += table->lengths[i];
    }
    if (offset > length)
        return -1;
    // A stream with more planes than the target can hold would lose its low bits silently.
    if (limit < 1 || limit > kMaxPlanes || planeCount > asked)
        return -1;
    table->count = planeCount;
    return 0;
}

// One JBIG2 file of a width × height page into bit `bit` of an 8-bit plane: stored (the other
// bits cleared) or added.
int decodePageIntoPlane(const std::uint8_t* data, std::uint64_t length, std::uint32_t width,
    std::uint32_t height, std::uint8_t* plane, int bit, bool store) noexcept
{
    Jbig2Decoder decoder;
    decoder.data = data;
    decoder.length = length;
    if (jbig2_open(&decoder) != 0)
        return -1;
    Jbig2Page& page = decoder.pages[0];
    int result = -1;
    // The size must match before decoding, because the bit writers trust width and height for both
    // the plane and the bitmap.
    if (page.width == width && page.height == height
        && jbig2_alloc_bitmap(page.width, page.height, &page.bitmap) == 0) {
        if (jbig2_decode_page(&page) == 0) {
            if (store)
                jbig2_store_bits(width, height, plane, bit, page.bitmap.stride, page.bitmap.data.data());
            else
                jbig2_expand_bits(width, height, plane, bit, page.bitmap.stride, page.bitmap.data.data());
            result = 0;
        }
        jbig2_free_bitmap(&page.bitmap);
    }
    jbig2_close(&decoder);
    return result;
}

} // namespace

int jbig2_planes_decode(
    const std::uint8_t* stream, std::uint64_t length, PlanarImage** image, int limit) noexcept
{
    const bool bilevel = stream != nullptr && *image != nullptr && kp_depth(*image) == 1;
    PlaneStreamTable table;
    // The stricter bound of one plane applies when the target is 1-bit. A stream of no planes
    // succeeds and leaves *image as it was, even null.
    if (readPlaneStreamTable(stream, length, limit, bilevel ? 1 : limit, &table) != 0)
        return -1;
    for (int i = 0; i < table.count; ++i) {
        // Three planes get the indexes 5, 6 and 7, hence bits 2, 1 and 0. The target is not
        // cleared here, and a failure leaves earlier planes merged, with an image made by the
        // first page still in *image.
        if (jbig2_decode_plane(stream + table.offsets[i], table.lengths[i], image, i + 8 - table.count) != 0)
            return -1;
    }
    return 0;
}

int jbig2_planes_decode_into(const std::uint8_t* stream, std::uint64_t length, std::uint32_t width,
    std::uint32_t height, std::uint8_t* plane, int limit) noexcept
{
    PlaneStreamTable table;
    if (readPlaneStreamTable(stream, length, limit, limit, &table) != 0)
        return -1;
    if (table.count == 0) {
        std::memset(plane, 0, std::size_t { width } * height);
        return 0;
    }
    for (int i = 0; i < table.count; ++i) {
        // Storing the first page overwrites every byte, so old contents cannot disturb the
        // additions that follow. With three planes, a pixel set in the first and last goes 4, 4,
        // 5.
        if (decodePageIntoPlane(stream + table.offsets[i], table.lengths[i], width, height, plane,
                table.count - 1 - i, i == 0)
            != 0)
            return -1;
    }
    return 0;
}
