// Region layers of versions 100 and 101. Every length is checked in 64 bits against what the layer
// holds before a stream is read, and a layer whose level tables would have a single level is
// refused rather than divided by zero.
#include "reader/codecs/ccf/CcfRegionLayer.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfPlaneLayer.h"
#include "reader/codecs/ccf/CcfStream.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kBlock = 8;
// Two 32-bit lengths and two single bytes; the layer's own head and the one nested behind the
// block-level stream are both this long.
constexpr std::uint64_t kHead101 = 10;

// Works byte by byte, so the fields may lie at any alignment, as the second head does after a
// stream of arbitrary length.
std::uint32_t readBe32(const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8)
        | p[3];
}

// Maps an inclusive rectangle of a plane through a table.
void applyTable(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    std::uint8_t* plane, const std::uint8_t* table)
{
    // The mapping is done in place, so a pixel must be covered once only; a second pass would map
    // an already mapped value.
    for (std::int32_t y = y0; y <= y1; ++y) {
        std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (std::int32_t x = x0; x <= x1; ++x)
            row[x] = table[row[x]];
    }
}

} // namespace

int ccf_level_value(int i, int n, int m) noexcept
{
    // Adding 0.5 before truncation rounds to the nearest level. For n = 8 and m = 256, i = 2 gives
    // 72.86 and so 73. An n of 1 would divide by zero.
    return static_cast<int>(static_cast<double>(i) * (m - 1) / (n - 1) + 0.5);
}

void ccf_level_table(int n, std::uint8_t table[256]) noexcept
{
    // Filling all 256 entries gives every byte a defined result. For n = 4 the table begins 0, 85,
    // 170, 255.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i < n ? ccf_level_value(i, n, 256) : 255);
}

int ccf_decode_bit_planes(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, int n, std::uint64_t length,
    const std::uint8_t* stream) noexcept
{
    if (n < 1 || n > 8)
        return 1;
    // The plane layer writes every pixel of the plane.
    int positions[8];
    int planeOfBit[8] = {};
    // The first stream plane is the most significant: n = 3 gives positions 2, 1, 0, so its bits
    // add 4 to a pixel.
    for (int k = 0; k < n; ++k)
        positions[k] = n - 1 - k;
    std::uint8_t* const planes[1] = { plane };
    return ccf_decode_plane_layer(
        width, height, outWidth, outHeight, 1, planes, &n, planeOfBit, positions, length, stream);
}

// Splits the layer into its three streams, decodes raw samples into the plane and then maps them
// in place, block by block. bits must be 1 to 8, which ccf_decode_region_layer checks first,
// because the table sizes and the byte-wide samples depend on it.
int ccf_decode_levels101(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, const std::uint8_t* blockMap, int bits,
    std::uint64_t length, const std::uint8_t* stream) noexcept
{
    if (length < kHead101)
        return 1;
    // Held in 64 bits so that the sums below cannot wrap around and match a small length.
    const std::uint64_t a = readBe32(stream);
    const std::uint64_t rest = readBe32(stream + 4);
    const int k = stream[8];
    const std::uint8_t base = stream[9];
    if (a + rest + kHead101 != length || rest < kHead101)
        return 1;
    // Readable because the rest was found to hold at least one head. With a length of 130, A of 20
    // and Rest of 100, this head starts at byte 30 and its two streams must share 90 bytes.
    const std::uint8_t* second = stream + kHead101 + a;
    const std::uint64_t a2 = readBe32(second);
    const std::uint64_t r2 = readBe32(second + 4);
    const int p = second[8];
    const int q = second[9];
    // P of 0 would leave a level table of one level.
    if (a2 + r2 + kHead101 != rest || p < 1 || p + q > bits)
        return 1;
    const std::uint8_t* mainStream = second + kHead101;
    const std::uint8_t* refinementStream = mainStream + a2;

    // Rounded up so that partial blocks have a level too: a width of 20 gives 3 blocks, the last 4
    // pixels wide.
    const std::int32_t mapWidth = (width + kBlock - 1) / kBlock;
    const std::int32_t mapHeight = (height + kBlock - 1) / kBlock;
    try {
        const std::size_t mapBytes = static_cast<std::size_t>(mapWidth) * static_cast<std::size_t>(mapHeight);
        std::vector<std::uint8_t> levels(mapBytes, base);
        if (k != 0) {
            std::int32_t w = 0, h = 0;
            if (ccf_decode_bit_planes(mapWidth, mapHeight, &w, &h, levels.data(), k, a, stream + kHead101)
                != 0)
                return 1;
            // The stream holds offsets from the base: 2 over a base of 3 gives level 5. The sum is
            // kept modulo 256.
            for (std::uint8_t& level : levels)
                level = static_cast<std::uint8_t>(level + base);
        }
        // Leaves samples of 0 to 2^p − 1 in the plane; they become grey values only through the
        // tables below.
        if (ccf_decode_bit_planes(width, height, outWidth, outHeight, plane, p, a2, mainStream) != 0)
            return 1;
        std::uint8_t mainTable[256];
        ccf_level_table(1 << p, mainTable);
        // Without block levels the main table serves the whole plane, and the block map is not
        // consulted.
        if (k == 0) {
            applyTable(0, 0, width - 1, height - 1, width, plane, mainTable);
            return 0;
        }
        std::uint8_t fullTable[256];
        ccf_level_table(1 << bits, fullTable);
        std::vector<std::uint8_t> refinement;
        // The refinement gets its own buffer because the plane still holds the main samples it is
        // to be joined with.
        if (q != 0) {
            refinement.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            if (ccf_decode_bit_planes(
                    width, height, outWidth, outHeight, refinement.data(), q, r2, refinementStream)
                != 0)
                return 1;
        }
        std::size_t index = 0;
        for (std::int32_t y0 = 0; y0 < height; y0 += kBlock) {
            const std::int32_t y1 = y0 + kBlock - 1 < height ? y0 + kBlock - 1 : height - 1;
            // The index moves in the loop header, so blocks left by continue are counted too and
            // it stays in step with levels and blockMap.
            for (std::int32_t x0 = 0; x0 < width; x0 += kBlock, ++index) {
                // A marked block keeps its raw main samples.
                if (blockMap != nullptr && blockMap[index] != 0)
                    continue;
                const std::int32_t x1 = x0 + kBlock - 1 < width ? x0 + kBlock - 1 : width - 1;
                // A level no higher than p needs the main bits alone; a higher one goes through
                // the table of 2^bits levels.
                if (levels[index] <= p) {
                    applyTable(x0, y0, x1, y1, width, plane, mainTable);
                    continue;
                }
                for (std::int32_t y = y0; y <= y1; ++y) {
                    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
                    for (std::int32_t x = x0; x <= x1; ++x) {
                        std::uint8_t sample = plane[row + x];
                        // The main sample supplies the high bits. With p = 2, q = 2 and bits = 4,
                        // sample 3 and refinement 1 give 13, which maps to 221. As p + q is at
                        // most bits, the index stays below 2^bits.
                        if (q != 0)
                            sample = static_cast<std::uint8_t>((sample << q) + refinement[row + x]);
                        plane[row + x] = fullTable[sample];
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Set here because the result 1 alone does not tell exhausted memory from a refused layer.
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    return 0;
}

int ccf_decode_region_layer(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, const std::uint8_t* blockMap, int bits,
    std::uint64_t length, const std::uint8_t* stream) noexcept
{
    if (width < 1 || height < 1 || bits < 1 || bits > 8)
        return 1;
    // The version comes from the shared stream state, so it must have been parsed or set before a
    // layer is decoded.
    if (ccf_version_above_100())
        return ccf_decode_levels101(
            width, height, outWidth, outHeight, plane, blockMap, bits, length, stream);
    return ccf_decode_bit_planes(width, height, outWidth, outHeight, plane, bits, length, stream);
}
