/*
 * Assembles the bytes of a CCF picture and, beside them, the pixels a decoder should get from
 * those bytes. buildImage makes the base frame first, then draws a chroma-like source for each
 * colour plane and hands it to buildLayer, whose blocks it appends behind the frame. JPEG is
 * lossy, so the expected planes come from decoding the JPEG just written and not from the source.
 * The colour conversion runs last, over the frame's expected plane and the two layer planes.
 */
#include "writers/ccf/CcfImageBuilder.h"

#include "writers/ccf/CcfReference.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/PlaneStream.h"

#include <algorithm>
#include <stdexcept>

namespace ccfgen {
namespace {

GreyImage decodedGrey(const std::vector<uint8_t>& jpeg)
{
    const DecodedJpeg decoded = decodeJpeg(jpeg);
    if (!decoded.ok || decoded.components != 1)
        throw std::runtime_error("a grey JPEG the generator wrote does not decode: " + decoded.error);
    return decoded.planes[0];
}

// Every other pixel of every other row.
GreyImage halve(const GreyImage& source)
{
    // Integer division drops the last column or row of an odd plane: a width of 5 gives 2 columns,
    // taken from x = 0 and 2, and doublePlane later stretches them over 5 again.
    GreyImage half(source.width / 2, source.height / 2);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            half.pixels[static_cast<std::size_t>(y) * half.width + x] = source.at(2 * x, 2 * y);
    return half;
}

// A chroma-like plane: a smooth picture squeezed round the middle of the range.
GreyImage chromaPlane(int width, int height, uint64_t seed)
{
    GreyImage plane = greyPicture(width, height, 8, seed);
    for (uint8_t& value : plane.pixels)
        value = static_cast<uint8_t>(64 + value * 128 / 255);
    return plane;
}

} // namespace

// The seed matters to type 3 alone, where it picks the marked blocks. Types 1 and 2 depend on the
// source and the JPEG options.
BuiltLayer buildLayer(const CcfLayerPlan& plan, int width, int height, const GreyImage& source, uint64_t seed)
{
    BuiltLayer layer;
    switch (plan.type) {
    case 1: {
        const std::vector<uint8_t> jpeg = encodeGreyJpeg(source, plan.jpeg);
        layer.blocks = writeLayerBlock(kCcfJpegBlock, jpeg);
        layer.plane = decodedGrey(jpeg);
        return layer;
    }
    case 2: {
        if (width < 2 || height < 2)
            throw std::invalid_argument("a half-size layer needs a plane of 2 × 2 at least");
        const std::vector<uint8_t> jpeg = encodeGreyJpeg(halve(source), plan.jpeg);
        layer.blocks = writeLayerBlock(kCcfJpegBlock, jpeg);
        layer.plane = doublePlane(decodedGrey(jpeg), width, height);
        return layer;
    }
    case 3: {
        // Only whole blocks enter the map. A plane 40 wide has 2 columns, and its last 8 pixels
        // keep the values of the doubled layer.
        const int columns = width / 16;
        const int rows = height / 16;
        if (columns < 1 || rows < 1)
            throw std::invalid_argument("a block-mapped layer needs a plane of 16 × 16 at least");
        FixtureRandom random(seed);
        GreyImage map(columns, rows);
        std::vector<int> marked;
        // One draw per block in row order, so an extra draw here would move the marks of the
        // blocks after it.
        for (int k = 0; k < columns * rows; ++k) {
            if (random.below(100) < plan.markPercent) {
                map.pixels[k] = 1;
                marked.push_back(k);
            }
        }
        // The copy keeps the JPEG options, and the changed type makes the recursion stop after one
        // step.
        CcfLayerPlan half = plan;
        half.type = 2;
        BuiltLayer doubled = buildLayer(half, width, height, source, seed);
        const int perStrip = std::max(1, plan.stripBlocks);
        // Rounds up to whole strips: 5 marked blocks at 2 per strip need 3. At least one strip is
        // kept, so a map without marks still comes with a patch JPEG.
        const int strips = std::max(1, static_cast<int>((marked.size() + perStrip - 1) / perStrip));
        GreyImage patch(16 * perStrip, 16 * strips);
        // Cells left over in the last strip stay at mid-grey.
        std::fill(patch.pixels.begin(), patch.pixels.end(), 128);
        for (std::size_t j = 0; j < marked.size(); ++j) {
            // Patch j fills the strips left to right, then down: with 2 per strip, j = 3 lands at
            // (16, 16). Its place in the plane comes from the block number: block 7 of a 5-column
            // map is at (32, 16).
            const int px = 16 * (static_cast<int>(j) % perStrip);
            const int py = 16 * (static_cast<int>(j) / perStrip);
            const int tx = 16 * (marked[j] % columns);
            const int ty = 16 * (marked[j] / columns);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    patch.pixels[static_cast<std::size_t>(py + y) * patch.width + px + x]
                        = source.at(tx + x, ty + y);
        }
        const std::vector<uint8_t> jpeg = encodeGreyJpeg(patch, plan.jpeg);
        const GreyImage decoded = decodedGrey(jpeg);
        // The doubled plane goes in first because the decoded patches overwrite it at the marked
        // blocks. The positions must match those of the copying loop above.
        layer.plane = doubled.plane;
        for (std::size_t j = 0; j < marked.size(); ++j) {
            const int px = 16 * (static_cast<int>(j) % perStrip);
            const int py = 16 * (static_cast<int>(j) / perStrip);
            const int tx = 16 * (marked[j] % columns);
            const int ty = 16 * (marked[j] / columns);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    layer.plane.pixels[static_cast<std::size_t>(ty + y) * width + tx + x]
                        = decoded.at(px + x, py + y);
        }
        // The block order is fixed: map, half-size JPEG, patch JPEG.
        layer.blocks = writeLayerBlock(kCcfPlaneStreamBlock, writePlaneStream(map, 1));
        layer.blocks.insert(layer.blocks.end(), doubled.blocks.begin(), doubled.blocks.end());
        const std::vector<uint8_t> patchBlock = writeLayerBlock(kCcfJpegBlock, jpeg);
        layer.blocks.insert(layer.blocks.end(), patchBlock.begin(), patchBlock.end());
        return layer;
    }
    default:
        // Both blocks and plane stay empty, and buildImage reads the empty plane as colour that is
        // not known.
        return layer;
    }
}

BuiltImage buildImage(const CcfImagePlan& plan)
{
    BuiltFrame frame = buildFrame(plan.frame);
    // The colour mode and layer types sit in the frame header, so they must be set before
    // writeCcfFrame runs.
    frame.fields.colourMode = static_cast<uint8_t>(plan.colourMode);
    frame.fields.layer1Type = static_cast<uint8_t>(plan.layers[0].type);
    frame.fields.layer2Type = static_cast<uint8_t>(plan.layers[1].type);
    BuiltImage built;
    built.bytes = writeCcfFrame(frame.fields);
    built.grey = frame.expected;
    built.colour = plan.colourMode != 0;
    if (!built.colour)
        return built;
    const int width = plan.frame.width;
    const int height = plan.frame.height;
    GreyImage planes[2];
    bool known = true;
    for (int i = 0; i < 2; ++i) {
        // The two planes get different seeds, for instance 101 and 111 for a frame seed of 1, so
        // their pictures and block maps are drawn separately.
        const uint64_t seed = plan.frame.seed + 100 + 10 * i;
        BuiltLayer layer = buildLayer(plan.layers[i], width, height, chromaPlane(width, height, seed), seed);
        built.bytes.insert(built.bytes.end(), layer.blocks.begin(), layer.blocks.end());
        // Must come before the move below, which takes the pixels out of the layer.
        known = known && !layer.plane.pixels.empty();
        planes[i] = std::move(layer.plane);
    }
    built.colourKnown = known;
    // The bytes are complete at this point; only the RGB picture is left empty.
    if (!known)
        return built;
    if (plan.colourMode == 1)
        built.rgb = convertTable(frame.expected, planes[0], planes[1]);
    else if (plan.colourMode == 2)
        built.rgb = convertFormula(frame.expected, planes[0], planes[1]);
    else
        built.rgb = unconverted(frame.expected, planes[0], planes[1]);
    return built;
}

} // namespace ccfgen
