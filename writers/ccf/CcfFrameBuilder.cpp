/*
 * Builds a synthetic frame from a plan, together with the grey plane that decoding it should give.
 * buildFrame runs in a fixed order: masks first, since kinds 2 and 3 need the block map for the
 * region layer, then the region layer, whose plane becomes the expected picture, then the patches,
 * pasted over that plane. Kind 4 skips all this and carries one JPEG of the whole page. Random
 * content is seeded from plan.seed plus a different offset for each use, so adding or reordering
 * draws within one generator changes what it yields. Impossible plans throw std::invalid_argument.
 */
#include "writers/ccf/CcfFrameBuilder.h"

#include "writers/ccf/ByteWriter.h"
#include "writers/ccf/CcfReference.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/PlaneStream.h"

#include <algorithm>
#include <stdexcept>

namespace ccfgen {
namespace {

// The map sizes below are computed with a literal 8, as (width + 7) / 8, and must agree with this
// step.
constexpr int kBlock = 8;

std::string versionText(int version)
{
    // Adding 1000 and dropping the first digit pads with zeros: 7 gives "1007", then "007", then
    // "0.07"; 101 gives "1.01". Outside 0 to 999 the sum would no longer be a 1 followed by three
    // digits.
    if (version < 0 || version > 999)
        throw std::invalid_argument("a version is three digits");
    const std::string digits = std::to_string(version + 1000).substr(1);
    return std::string(1, digits[0]) + "." + digits.substr(1);
}

// A plane stream of the low `bits` bits of every sample, most significant plane first.
std::vector<uint8_t> planeStreamOf(const GreyImage& image, int bits, bool packed, const CcfFramePlan& plan)
{
    Jbig2FileOptions options;
    options.coding.typicalPrediction = plan.typicalPrediction;
    options.coding.templateId = plan.templateId;
    options.coding.atPixels = plan.atPixels;
    // A single plane is written in the plain form even when packing is asked for.
    if (packed && bits > 1)
        return writePackedPlaneStream(image, descendingBitPositions(bits), options);
    return writePlaneStream(image, bits, options);
}

GreyImage randomValues(int width, int height, int bits, uint64_t seed)
{
    FixtureRandom random(seed);
    GreyImage image(width, height);
    for (uint8_t& value : image.pixels)
        value = static_cast<uint8_t>(random.below(1 << bits));
    return image;
}

// One byte per 8 × 8 block, 1 with a chance of `percent` in 100; at least one block marked.
GreyImage randomBlockMap(int columns, int rows, int percent, uint64_t seed)
{
    FixtureRandom random(seed);
    GreyImage map(columns, rows);
    for (uint8_t& value : map.pixels)
        value = random.below(100) < percent ? 1 : 0;
    // The middle block is marked whatever the draws gave, because patches() throws when no block
    // is marked. With a single block the index is 0.
    map.pixels[map.pixels.size() / 2] = 1;
    return map;
}

// Calls `visit(k, x0, y0, x1, y1)` for every block in map order, cut at the plane's edges (x1 and
// y1 exclusive).
template <typename Visit> void forEachBlock(int width, int height, Visit visit)
{
    // k runs row by row and so doubles as the index into a map of (width + 7) / 8 columns. A plane
    // 20 wide has blocks at x = 0, 8 and 16, the last ending at 20.
    int k = 0;
    for (int y = 0; y < height; y += kBlock)
        for (int x = 0; x < width; x += kBlock)
            visit(k++, x, y, std::min(x + kBlock, width), std::min(y + kBlock, height));
}

// Has no bounds check; callers clip x and y to the image first.
void put(GreyImage& image, int x, int y, uint8_t value)
{
    image.pixels[static_cast<std::size_t>(y) * image.width + x] = value;
}

// part becomes part 0 of the frame; plane becomes the expected picture that the patches are pasted
// over.
struct Region {
    std::vector<uint8_t> part;
    GreyImage plane; // as the region layer leaves it, before any patch
};

Region region100(const CcfFramePlan& plan, int levelBits)
{
    const GreyImage samples = greyPicture(plan.width, plan.height, levelBits, plan.seed);
    // The stream is written from the raw samples; only the copy kept in plane goes through the
    // table.
    Region region { planeStreamOf(samples, levelBits, plan.packedRegion, plan), samples };
    const std::vector<uint8_t> table = expansionTable(1 << levelBits);
    for (uint8_t& sample : region.plane.pixels)
        sample = table[sample];
    return region;
}

// `blockMap`: the map the region layer is told of (blocks marked in it keep their raw main
// samples), or an empty image.
Region region101(const CcfFramePlan& plan, int levelBits, const GreyImage& blockMap)
{
    const int p = plan.mainBits;
    const int q = plan.refineBits;
    // P + Q ≤ B keeps the joined index (sample << q) + refinement below 1 << levelBits, the size
    // tableB is asked for.
    if (p < 1 || q < 0 || p + q > levelBits)
        throw std::invalid_argument("version 101 needs P ≥ 1 and P + Q ≤ B");
    const int columns = (plan.width + 7) / 8;
    const int rows = (plan.height + 7) / 8;
    // The levels are drawn even at 0 bits, as is the refinement below, but neither is then written
    // or looked up.
    const GreyImage levels = randomValues(columns, rows, plan.blockLevelBits, plan.seed + 11);
    const GreyImage main = greyPicture(plan.width, plan.height, p, plan.seed);
    const GreyImage refinement = randomValues(plan.width, plan.height, q, plan.seed + 12);

    std::vector<uint8_t> levelStream;
    if (plan.blockLevelBits > 0)
        levelStream = planeStreamOf(levels, plan.blockLevelBits, false, plan);
    const std::vector<uint8_t> mainStream = planeStreamOf(main, p, plan.packedRegion, plan);
    std::vector<uint8_t> refineStream;
    if (q > 0)
        refineStream = planeStreamOf(refinement, q, false, plan);

    Region region;
    std::vector<uint8_t>& out = region.part;
    const auto a = static_cast<uint32_t>(levelStream.size());
    const auto a2 = static_cast<uint32_t>(mainStream.size());
    const auto r2 = static_cast<uint32_t>(refineStream.size());
    putU32(out, a);
    // Rest counts what follows the level stream: two 4-byte lengths, the P and Q bytes, then both
    // streams. A main stream of 50 bytes and a refinement of 30 give 90.
    putU32(out, 10 + a2 + r2); // Rest
    putU8(out, static_cast<uint32_t>(plan.blockLevelBits));
    putU8(out, static_cast<uint32_t>(plan.base));
    putBytes(out, levelStream);
    putU32(out, a2);
    putU32(out, r2);
    putU8(out, static_cast<uint32_t>(p));
    putU8(out, static_cast<uint32_t>(q));
    putBytes(out, mainStream);
    putBytes(out, refineStream);

    const std::vector<uint8_t> tableP = levelTable(1 << p);
    region.plane = main;
    // With block levels off, refinement bits are still written when Q > 0 but have no effect on
    // the expected plane.
    if (plan.blockLevelBits == 0) {
        for (uint8_t& sample : region.plane.pixels)
            sample = tableP[sample];
        return region;
    }
    const std::vector<uint8_t> tableB = levelTable(1 << levelBits);
    forEachBlock(plan.width, plan.height, [&](int k, int x0, int y0, int x1, int y1) {
        // The raw samples left here are overwritten by the patches: entirely for kind 2, only
        // where the mask is set for kind 3.
        if (!blockMap.pixels.empty() && blockMap.pixels[k] != 0)
            return;
        // The sum wraps at 256: level 250 with base 10 becomes 4.
        const int level = (levels.pixels[k] + plan.base) & 0xFF;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const int sample = main.at(x, y);
                // Blocks whose level exceeds P use the refined sample. With P = 2 and Q = 1,
                // sample 3 and refinement 1 give entry 7 of tableB; at level 2 or less the same
                // sample gives entry 3 of tableP.
                if (level > p)
                    put(region.plane, x, y, tableB[((sample << q) + (q ? refinement.at(x, y) : 0)) & 0xFF]);
                else
                    put(region.plane, x, y, tableP[sample]);
            }
        }
    });
    return region;
}

// JPEG is lossy, so the expected greys are taken from decoding the written bytes and not from the
// source picture.
GreyImage decodedGrey(const std::vector<uint8_t>& jpeg)
{
    const DecodedJpeg decoded = decodeJpeg(jpeg);
    if (!decoded.ok || decoded.components != 1)
        throw std::runtime_error("a grey JPEG the generator wrote does not decode: " + decoded.error);
    return decoded.planes[0];
}

struct Masks {
    GreyImage blockMap; // MW × MH
    GreyImage mask; // W × H, kinds 1 and 3
    // Index i goes to part 1 + i of the frame. Kind 1 fills only the last, kind 2 only the first,
    // kind 3 all three; the others stay empty.
    std::vector<uint8_t> parts[3]; // parts 1 to 3
};

Masks kind1Masks(const CcfFramePlan& plan)
{
    // Rectangles of photograph on the page, their edges off the block grid.
    Masks masks;
    masks.mask = GreyImage(plan.width, plan.height);
    FixtureRandom random(plan.seed + 21);
    // One rectangle, plus one for each full 900 pixels: a 100 × 90 page gets 11.
    const int count = 1 + plan.width * plan.height / 900;
    for (int i = 0; i < count; ++i) {
        const int x0 = random.below(plan.width);
        const int y0 = random.below(plan.height);
        // The added 1 makes each rectangle at least one pixel wide, so some block is marked for
        // patches(). The inner max keeps the bound at 1 or more on a page one pixel wide.
        const int x1 = std::min(plan.width, x0 + 1 + random.below(std::max(1, plan.width / 2)));
        const int y1 = std::min(plan.height, y0 + 1 + random.below(std::max(1, plan.height / 2)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(masks.mask, x, y, 1);
    }
    masks.blockMap = GreyImage((plan.width + 7) / 8, (plan.height + 7) / 8);
    // One mask pixel marks its whole block: a rectangle from x = 5 up to 9 marks columns 0 and 1.
    // This map is not written to the frame; kind 1 carries only the mask.
    forEachBlock(plan.width, plan.height, [&](int k, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (masks.mask.at(x, y))
                    masks.blockMap.pixels[k] = 1;
    });
    masks.parts[2] = planeStreamOf(masks.mask, 1, false, plan);
    return masks;
}

Masks kind23Masks(const CcfFramePlan& plan)
{
    Masks masks;
    const int columns = (plan.width + 7) / 8;
    const int rows = (plan.height + 7) / 8;
    masks.blockMap = randomBlockMap(columns, rows, plan.markPercent, plan.seed + 31);
    masks.parts[0] = planeStreamOf(masks.blockMap, 1, false, plan);
    // The mask stays empty here, which patches() takes as pasting whole blocks.
    if (plan.kind == 2)
        return masks;

    // Mixed blocks among the marked ones, at least one; their masks packed 32 to a row of 8 lines.
    GreyImage mixed(columns, rows);
    FixtureRandom random(plan.seed + 32);
    int mixedCount = 0;
    for (std::size_t k = 0; k < mixed.pixels.size(); ++k) {
        // The first marked block is mixed whatever its draw, so the packed masks have at least one
        // row of blocks. Unmarked blocks consume no draw.
        if (masks.blockMap.pixels[k] && (random.below(100) < plan.mixedPercent || mixedCount == 0)) {
            mixed.pixels[k] = 1;
            ++mixedCount;
        }
    }
    // A row of 32 blocks is 256 pixels wide, and a part-filled row still takes 8 lines: 33 mixed
    // blocks need 16.
    const int packedRows = 8 * ((mixedCount + 31) / 32);
    GreyImage packed(256, packedRows);
    for (uint8_t& value : packed.pixels)
        value = random.below(100) < 60 ? 1 : 0;
    masks.parts[1] = planeStreamOf(mixed, 1, false, plan);
    masks.parts[2] = planeStreamOf(packed, 1, false, plan);

    masks.mask = GreyImage(plan.width, plan.height);
    int next = 0;
    forEachBlock(plan.width, plan.height, [&](int k, int x0, int y0, int x1, int y1) {
        // next counts mixed blocks in map order, which fixes each one's place in the packed image:
        // j = 33 starts at x = 8, y = 8. Blocks that are not mixed take their block map value for
        // every pixel.
        const int j = mixed.pixels[k] ? next++ : -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t value = j < 0 ? masks.blockMap.pixels[k]
                                            : packed.at((j % 32) * 8 + (x - x0), (j / 32) * 8 + (y - y0));
                put(masks.mask, x, y, value);
            }
        }
    });
    return masks;
}

// Part 4 for the marked blocks, and the patches pasted into `plane` (through the mask when given).
std::vector<uint8_t> patches(
    const CcfFramePlan& plan, const GreyImage& blockMap, const GreyImage& mask, GreyImage& plane)
{
    // The position j of a block in this list is its place in the patch image; the value is its
    // index in the map. Both loops below must use the same pairing.
    std::vector<int> marked;
    for (std::size_t k = 0; k < blockMap.pixels.size(); ++k)
        if (blockMap.pixels[k])
            marked.push_back(static_cast<int>(k));
    const PatchLayout layout = patchLayout(static_cast<long long>(marked.size()));
    if (layout.rows < 1)
        throw std::invalid_argument("patches need a marked block");
    const int perRow = static_cast<int>(layout.blocks / layout.rows);
    const GreyImage photo = greyPicture(plan.width, plan.height, 8, plan.seed + 41);
    GreyImage patch(8 * perRow, 8 * static_cast<int>(layout.rows));
    // Places in the layout that no marked block fills stay mid grey.
    std::fill(patch.pixels.begin(), patch.pixels.end(), 128);
    const int columns = blockMap.width;
    for (std::size_t j = 0; j < marked.size(); ++j) {
        const int bx = 8 * (static_cast<int>(j) % perRow);
        const int by = 8 * (static_cast<int>(j) / perRow);
        // With 4 blocks a row and 3 map columns, j = 5 holding map block 7 is stored at (8, 8) and
        // belongs at (8, 16) on the page.
        const int tx = 8 * (marked[j] % columns);
        const int ty = 8 * (marked[j] / columns);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                put(patch, bx + x, by + y,
                    photo.at(std::min(tx + x, plan.width - 1), std::min(ty + y, plan.height - 1)));
    }
    const std::vector<uint8_t> jpeg = encodeGreyJpeg(patch, plan.jpeg);
    GreyImage decoded = decodedGrey(jpeg);
    // Tone is applied to the expected greys only; the returned JPEG stays untoned and the frame
    // carries the tone as a field.
    applyTone(decoded, plan.tone);
    for (std::size_t j = 0; j < marked.size(); ++j) {
        const int bx = 8 * (static_cast<int>(j) % perRow);
        const int by = 8 * (static_cast<int>(j) / perRow);
        const int tx = 8 * (marked[j] % columns);
        const int ty = 8 * (marked[j] / columns);
        // The padding past the page edge is dropped again here.
        for (int y = 0; y < 8 && ty + y < plan.height; ++y)
            for (int x = 0; x < 8 && tx + x < plan.width; ++x)
                if (mask.pixels.empty() || mask.at(tx + x, ty + y))
                    put(plane, tx + x, ty + y, decoded.at(bx + x, by + y));
    }
    return jpeg;
}

} // namespace

BuiltFrame buildFrame(const CcfFramePlan& plan)
{
    if (plan.width < 1 || plan.height < 1)
        throw std::invalid_argument("a frame has one pixel at least");
    if (plan.kind < 0 || plan.kind > 4)
        throw std::invalid_argument("frame kinds are 0 to 4");
    const int levelBits = plan.levelBits[0] + plan.levelBits[1] + plan.levelBits[2];
    BuiltFrame built;
    CcfFrameFields& fields = built.fields;
    fields.versionText = versionText(plan.version);
    fields.width = static_cast<uint32_t>(plan.width);
    fields.height = static_cast<uint32_t>(plan.height);
    fields.xResolution = plan.xResolution;
    fields.yResolution = plan.yResolution;
    std::copy(std::begin(plan.levelBits), std::end(plan.levelBits), fields.levelBits);
    fields.tone = static_cast<uint16_t>(plan.tone);

    // Returns before the bit plane check, so levelBits may hold any sum for this kind. Parts 0 to
    // 3 stay empty.
    if (plan.kind == 4) {
        const GreyImage photo = greyPicture(plan.width, plan.height, 8, plan.seed + 41);
        fields.parts[4] = encodeGreyJpeg(photo, plan.jpeg);
        built.expected = decodedGrey(fields.parts[4]);
        applyTone(built.expected, plan.tone);
        return built;
    }
    if (levelBits < 1 || levelBits > 8)
        throw std::invalid_argument("the region layer has 1 to 8 bit planes");

    Masks masks;
    if (plan.kind == 1)
        masks = kind1Masks(plan);
    else if (plan.kind == 2 || plan.kind == 3)
        masks = kind23Masks(plan);
    if (plan.kind == 1 && plan.version > 100 && plan.blockLevelBits > 0)
        throw std::invalid_argument("kind 1 at version 101 is written with block levels off");

    // The region layer skips the blocks of the map it is told of: kinds 2 and 3 only.
    const GreyImage skipped = plan.kind == 2 || plan.kind == 3 ? masks.blockMap : GreyImage();
    // Each version above 100 gets the layout of region101, each one up to 100 the plain plane
    // stream.
    Region region = plan.version > 100 ? region101(plan, levelBits, skipped) : region100(plan, levelBits);
    fields.parts[0] = std::move(region.part);
    built.expected = std::move(region.plane);
    if (plan.kind == 0)
        return built;

    for (int i = 0; i < 3; ++i)
        fields.parts[1 + i] = masks.parts[i];
    // Pastes into built.expected in place, so the region plane must already have been moved there.
    fields.parts[4]
        = patches(plan, masks.blockMap, plan.kind == 2 ? GreyImage() : masks.mask, built.expected);
    return built;
}

} // namespace ccfgen
