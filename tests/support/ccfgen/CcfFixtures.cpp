/*
 * Builds the CCF part of the fixture corpus in memory, as named pictures with their encoded bytes.
 * A plan describes a picture, the CCF image builder turns it into bytes, and the helpers here wrap
 * the result as a CcfFixture. Accepted pictures go straight from plan to bytes through grey() and
 * colour(); refused ones start from a well-formed frame that is then made inconsistent, either in
 * the finished bytes or in its fields before they are written. ccfFixtures() joins the four groups
 * into one list. Each group counts its own fixed seeds, so one can grow without changing the
 * pictures of another.
 */
#include "tests/support/ccfgen/CcfFixtures.h"

#include "writers/ccf/PlaneStream.h"

#include <algorithm>
#include <stdexcept>

namespace ccfgen {
namespace {

struct Size {
    int width;
    int height;
};

// Edges on and off byte and block bounds, from one pixel to a full screen.
const Size kSizes[] = { { 1, 1 }, { 20, 12 }, { 20, 20 }, { 61, 43 }, { 100, 48 }, { 640, 480 } };
// The sizes for the longer variant lists of addFrames and addColour. The smallest sizes and the
// full screen are left out, so a variant added to those loops costs three fixtures, not six.
const Size kMiddleSizes[] = { { 20, 20 }, { 61, 43 }, { 100, 48 } };

std::string sizeName(const Size& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Sets what the fixtures vary most and leaves the other fields at their defaults, so callers
// adjust the returned plan before building it. The two resolutions differ by one on purpose of the
// data: a reader that exchanges the axes gets other numbers.
CcfFramePlan frame(const Size& size, int kind, int version, uint64_t seed)
{
    CcfFramePlan plan;
    plan.width = size.width;
    plan.height = size.height;
    plan.kind = kind;
    plan.version = version;
    plan.seed = seed;
    plan.xResolution = 3937;
    plan.yResolution = 3938;
    return plan;
}

// Shares the bits of a level among three entries, whose sum is the depth the fixture names give as
// b: 1, 1, 1 for b111, and 4, 4, 0 for b8.
void setLevelBits(CcfFramePlan& plan, uint8_t a, uint8_t b, uint8_t c)
{
    plan.levelBits[0] = a;
    plan.levelBits[1] = b;
    plan.levelBits[2] = c;
}

// Version 101 with block levels: K bits of level, base, P main bits, Q refinement bits, B = P + Q.
void setV101(CcfFramePlan& plan, int k, int base, int p, int q)
{
    plan.blockLevelBits = k;
    plan.base = base;
    plan.mainBits = p;
    plan.refineBits = q;
    // The frame's own level bits have to agree with P and Q, as B is their sum. addRefused breaks
    // just this agreement for one of its pictures.
    setLevelBits(plan, static_cast<uint8_t>(p), static_cast<uint8_t>(q), 0);
}

// Wraps a frame plan in an image plan whose colour mode and layers keep their defaults, and builds
// it at once. Later changes to the plan do not reach the fixture.
CcfFixture grey(const std::string& name, const CcfFramePlan& plan)
{
    CcfImagePlan image;
    image.frame = plan;
    return { name, buildImage(image), false };
}

CcfFixture colour(const std::string& name, const CcfFramePlan& plan, int mode, int type1, int type2)
{
    CcfImagePlan image;
    image.frame = plan;
    image.colourMode = mode;
    image.layers[0].type = type1;
    image.layers[1].type = type2;
    return { name, buildImage(image), false };
}

// Overwrites four bytes in place, highest byte first: the value 1 becomes 0, 0, 0, 1. The vector
// is not extended; at() throws std::out_of_range if the field does not lie wholly inside it.
void putBe32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Takes the fixture by value, so one well-formed picture can serve as the start of many refused
// ones. The name is replaced, not extended, which is why the starting pictures may have an empty
// one.
CcfFixture refusedFrom(const std::string& name, CcfFixture fixture)
{
    fixture.name = "ccf-refused/" + name;
    fixture.refused = true;
    return fixture;
}

// Frames whose bit planes are coded with the other templates and moved adaptive pixels.
void addTemplateFrames(std::vector<CcfFixture>& out)
{
    CcfFramePlan t0 = frame({ 61, 43 }, 1, 100, 800);
    t0.templateId = 0;
    // Template 0 has four adaptive pixels, so four places are given, while template 3 further down
    // has one. Each place is an x and y offset from the pixel being coded, with negative y for the
    // rows above.
    t0.atPixels = { { -2, -1 }, { 4, -2 }, { -6, -1 }, { -3, 0 } };
    out.push_back(grey("ccf/kind1-v100-b3-template0-at-moved-61x43", t0));
    CcfFramePlan t1 = frame({ 100, 48 }, 0, 100, 801);
    setLevelBits(t1, 1, 1, 1);
    t1.packedRegion = true;
    t1.typicalPrediction = true;
    t1.templateId = 1;
    out.push_back(grey("ccf/kind0-v100-b111-packed-tpgdon-template1-100x48", t1));
    CcfFramePlan t3 = frame({ 20, 20 }, 3, 101, 802);
    setV101(t3, 1, 2, 2, 1);
    t3.templateId = 3;
    t3.atPixels = { { -1, -2 } };
    out.push_back(grey("ccf/kind3-v101-k1-p2-q1-template3-at-moved-20x20", t3));
}

void addFrames(std::vector<CcfFixture>& out)
{
    // The seed goes up with each fixture, so one inserted in the middle changes the pictures of
    // all that follow it in this function. The first loop uses 500 to 517; new fixtures at the end
    // leave the existing files as they are.
    uint64_t seed = 500;
    for (const Size& size : kSizes) {
        const std::string dims = sizeName(size);
        out.push_back(grey("ccf/kind0-v100-b3-" + dims, frame(size, 0, 100, seed++)));
        CcfFramePlan v101 = frame(size, 0, 101, seed++);
        setV101(v101, 2, 1, 2, 1); // levels 1 to 4: blocks of 3 and 4 are refined
        out.push_back(grey("ccf/kind0-v101-k2-p2-q1-" + dims, v101));
        out.push_back(grey("ccf/kind4-t1000-" + dims, frame(size, 4, 100, seed++)));
    }
    // Block maps of one and two rows, and regions of one row.
    for (const Size& size : { Size { 1, 1 }, Size { 20, 12 } }) {
        const std::string dims = sizeName(size);
        CcfFramePlan k2 = frame(size, 2, 100, seed++);
        out.push_back(grey("ccf/kind2-v100-b3-" + dims, k2));
        CcfFramePlan k3 = frame(size, 3, 101, seed++);
        setV101(k3, 1, 2, 2, 1);
        out.push_back(grey("ccf/kind3-v101-k1-p2-q1-" + dims, k3));
    }
    out.push_back(grey("ccf/kind0-v100-b3-61x1", frame({ 61, 1 }, 0, 100, seed++)));
    out.push_back(grey("ccf/kind1-v100-b3-61x2", frame({ 61, 2 }, 1, 100, seed++)));
    for (const Size& size : kMiddleSizes) {
        const std::string dims = sizeName(size);
        CcfFramePlan split = frame(size, 0, 100, seed++);
        setLevelBits(split, 1, 1, 1);
        split.packedRegion = true;
        split.typicalPrediction = true;
        out.push_back(grey("ccf/kind0-v100-b111-packed-tpgdon-" + dims, split));
        CcfFramePlan flat = frame(size, 0, 101, seed++);
        // K 0 and base 2 put all blocks at level 2, which equals P, so there is nothing to refine
        // and Q is 0.
        setV101(flat, 0, 2, 2, 0);
        out.push_back(grey("ccf/kind0-v101-k0-base2-p2-" + dims, flat));
        CcfFramePlan eight = frame(size, 0, 100, seed++);
        setLevelBits(eight, 4, 4, 0);
        out.push_back(grey("ccf/kind0-v100-b8-" + dims, eight));

        CcfFramePlan k1 = frame(size, 1, 100, seed++);
        setLevelBits(k1, 2, 0, 0);
        k1.tone = 2000;
        out.push_back(grey("ccf/kind1-v100-b2-t2000-" + dims, k1));
        CcfFramePlan k1v101 = frame(size, 1, 101, seed++);
        setV101(k1v101, 0, 0, 2, 0);
        out.push_back(grey("ccf/kind1-v101-k0-p2-" + dims, k1v101));

        CcfFramePlan k2 = frame(size, 2, 100, seed++);
        setLevelBits(k2, 4, 0, 0);
        out.push_back(grey("ccf/kind2-v100-b4-" + dims, k2));
        CcfFramePlan k2v101 = frame(size, 2, 101, seed++);
        // Levels 1 to 4 again, but with Q 2, so that the highest level equals P + Q.
        setV101(k2v101, 2, 1, 2, 2);
        k2v101.tone = 2000;
        out.push_back(grey("ccf/kind2-v101-k2-p2-q2-t2000-" + dims, k2v101));

        CcfFramePlan k3 = frame(size, 3, 100, seed++);
        setLevelBits(k3, 2, 1, 0);
        k3.packedRegion = true;
        out.push_back(grey("ccf/kind3-v100-b3-packed-" + dims, k3));
        CcfFramePlan k3v101 = frame(size, 3, 101, seed++);
        // The widest range of levels in this list: K 3 and base 0 give 0 to 7, with three main
        // planes and one refinement plane.
        setV101(k3v101, 3, 0, 3, 1);
        k3v101.typicalPrediction = true;
        out.push_back(grey("ccf/kind3-v101-k3-p3-q1-tpgdon-" + dims, k3v101));

        CcfFramePlan k4 = frame(size, 4, 101, seed++);
        k4.tone = 2000;
        k4.jpeg.progressive = true;
        out.push_back(grey("ccf/kind4-t2000-progressive-" + dims, k4));
        CcfFramePlan k4r = frame(size, 4, 100, seed++);
        k4r.tone = 1500;
        k4r.jpeg.restartRows = 1;
        // Density unit 1 means dots per inch in a JFIF header. The JPEG part thus states 72 by 72
        // while the frame keeps its own 3937 and 3938, and a reader that mixes up the two sources
        // shows it.
        k4r.jpeg.densityUnit = 1;
        k4r.jpeg.xDensity = 72;
        k4r.jpeg.yDensity = 72;
        out.push_back(grey("ccf/kind4-t1500-restarts-" + dims, k4r));
    }
}

void addColour(std::vector<CcfFixture>& out)
{
    uint64_t seed = 700;
    out.push_back(colour("ccf/colour-mode1-types11-1x1", frame({ 1, 1 }, 0, 100, seed++), 1, 1, 1));
    out.push_back(colour("ccf/colour-mode2-types12-20x12", frame({ 20, 12 }, 4, 100, seed++), 2, 1, 2));
    for (const Size& size : kMiddleSizes) {
        const std::string dims = sizeName(size);
        out.push_back(colour("ccf/colour-mode1-types11-kind0-" + dims, frame(size, 0, 100, seed++), 1, 1, 1));
        out.push_back(colour("ccf/colour-mode2-types22-kind2-" + dims, frame(size, 2, 100, seed++), 2, 2, 2));
        out.push_back(colour("ccf/colour-mode3-types12-kind4-" + dims, frame(size, 4, 100, seed++), 3, 1, 2));
        CcfFramePlan k3 = frame(size, 3, 101, seed++);
        setV101(k3, 2, 1, 2, 1);
        out.push_back(colour("ccf/colour-mode1-types33-kind3-v101-" + dims, k3, 1, 3, 3));
        out.push_back(colour("ccf/colour-mode2-types23-kind1-" + dims, frame(size, 1, 100, seed++), 2, 2, 3));
        // A plane of layer type 0 is not written: only the base frame's grey decode is known.
        out.push_back(colour("ccf/colour-mode1-types01-kind0-" + dims, frame(size, 0, 100, seed++), 1, 0, 1));
        // Colour mode 0: the layers behind the frame are not read.
        out.push_back(colour("ccf/mode0-types11-kind0-" + dims, frame(size, 0, 100, seed++), 0, 1, 1));
    }
    // The picture the benchmark times is also part of the corpus, so its decoding is checked
    // against expected images and not only timed.
    out.push_back({ "ccf/colour-bench-640x480", buildImage(benchmarkImagePlan()), false });
}

void addRefused(std::vector<CcfFixture>& out)
{
    // Built once and copied by refusedFrom for each damage below, so the damages do not add up.
    // The offsets used on its bytes are those of the frame header.
    const CcfFixture base = grey("", frame({ 20, 12 }, 0, 100, 900));
    for (const char* version : { "0.99", "1.02", "2.00" }) {
        CcfFixture fixture = refusedFrom(std::string("version-") + version, base);
        // Copies exactly four characters and leaves out the string's closing zero, which would
        // otherwise overwrite the byte after the version. A new version string must also be four
        // characters long.
        std::copy(version, version + 4, fixture.image.bytes.begin() + kCcfVersion);
        out.push_back(fixture);
    }
    CcfFixture reserved = refusedFrom("reserved-field-1", base);
    putBe32(reserved.image.bytes, kCcfReserved, 1);
    out.push_back(reserved);
    CcfFixture noLevels = refusedFrom("level-bits-0", base);
    std::fill_n(noLevels.image.bytes.begin() + kCcfLevelBits, 3, 0);
    out.push_back(noLevels);
    CcfFixture nineLevels = refusedFrom("level-bits-9", base);
    // The first two entries alone add up to 9, one more than the eight bits of a grey pixel.
    nineLevels.image.bytes[kCcfLevelBits] = 5;
    nineLevels.image.bytes[kCcfLevelBits + 1] = 4;
    out.push_back(nineLevels);

    // Kinds 1 to 3 without their JPEG part.
    for (int kind : { 1, 2, 3 }) {
        CcfFramePlan plan = frame({ 20, 20 }, kind, 100, 910 + kind);
        BuiltFrame built = buildFrame(plan);
        // Part 4 is the JPEG part. It is emptied in the fields and the frame written anew, so the
        // JPEG is absent from the frame and not merely cut short.
        built.fields.parts[4].clear();
        CcfFixture fixture;
        fixture.name = "ccf-refused/kind" + std::to_string(kind) + "-without-jpeg";
        fixture.refused = true;
        fixture.image.bytes = writeCcfFrame(built.fields);
        out.push_back(fixture);
    }

    // JPEG parts that do not fit their frame.
    struct BadJpeg {
        const char* name;
        int kind;
        int width; // of the JPEG; 0: 8 × marked blocks + 8
        int height;
        bool rgb;
    };
    const BadJpeg badJpegs[] = {
        { "kind2-patches-above-marked-blocks", 2, 0, 8, false },
        { "kind2-patches-4-wide", 2, 4, 16, false },
        { "kind4-rgb-jpeg", 4, 20, 20, true },
        { "kind4-jpeg-a-row-short", 4, 20, 19, false },
        { "kind4-jpeg-20x20-in-16x16", 4, 20, 20, false },
    };
    for (const BadJpeg& bad : badJpegs) {
        // The frame size follows from the name: an entry is placed in a 16 × 16 frame if its name
        // contains 16x16, and in a 20 × 20 one otherwise. Renaming an entry can therefore change
        // what it tests.
        const bool small = std::string(bad.name).find("16x16") != std::string::npos;
        CcfFramePlan plan = frame(small ? Size { 16, 16 } : Size { 20, 20 }, bad.kind, 100, 940);
        plan.markPercent = 0; // one block marked
        BuiltFrame built = buildFrame(plan);
        // With one block marked, the formula of the width field gives 8 × 1 + 8 = 16. This holds
        // only as long as markPercent stays 0 above.
        const int width = bad.width ? bad.width : 16;
        built.fields.parts[4] = bad.rgb ? encodeRgbJpeg(RgbImage(width, bad.height))
                                        : encodeGreyJpeg(GreyImage(width, bad.height));
        CcfFixture fixture;
        fixture.name = std::string("ccf-refused/") + bad.name;
        fixture.refused = true;
        fixture.image.bytes = writeCcfFrame(built.fields);
        out.push_back(fixture);
    }
    // Version-101 region layers whose lengths or bit counts do not add up, and a region stream
    // with more planes than the frame's level bits.
    {
        CcfFramePlan plan = frame({ 20, 20 }, 0, 101, 950);
        setV101(plan, 2, 1, 2, 1);
        const BuiltFrame good = buildFrame(plan);
        struct Damage {
            const char* name;
            // A plain function pointer, so the lambdas in the table cannot capture anything; they
            // work on the fields passed to them.
            void (*apply)(CcfFrameFields&);
        };
        // The region part begins with two big-endian 32-bit lengths, the block levels' at byte 0
        // and the rest's at byte 4. Nine bytes hold both lengths and a single byte more. The last
        // entry leaves the region alone, coded with P 2 and Q 1, and lowers the frame's sum from 3
        // to 2.
        const Damage damages[] = {
            { "v101-region-9-bytes", [](CcfFrameFields& f) { f.parts[0].resize(9); } },
            { "v101-rest-one-more",
                [](CcfFrameFields& f) {
                    putBe32(f.parts[0], 4,
                        (f.parts[0][4] << 24 | f.parts[0][5] << 16 | f.parts[0][6] << 8 | f.parts[0][7]) + 1);
                } },
            { "v101-block-levels-4-gib", [](CcfFrameFields& f) { putBe32(f.parts[0], 0, 0xFFFFFFF0u); } },
            { "v101-p-plus-q-above-b", [](CcfFrameFields& f) { f.levelBits[1] = 0; } },
        };
        for (const Damage& damage : damages) {
            // A fresh copy for each entry, so that a picture carries one damage only and a refusal
            // can be traced to it.
            CcfFrameFields fields = good.fields;
            damage.apply(fields);
            CcfFixture fixture;
            fixture.name = std::string("ccf-refused/") + damage.name;
            fixture.refused = true;
            fixture.image.bytes = writeCcfFrame(fields);
            out.push_back(fixture);
        }
        BuiltFrame kind1 = buildFrame(frame({ 20, 20 }, 1, 100, 952));
        // Part 2 receives a copy of part 3, so its content is well formed in itself and only its
        // presence in a kind 1 frame is at issue.
        kind1.fields.parts[2] = kind1.fields.parts[3];
        CcfFixture withPart2;
        withPart2.name = "ccf-refused/kind1-with-part2";
        withPart2.refused = true;
        withPart2.image.bytes = writeCcfFrame(kind1.fields);
        out.push_back(withPart2);

        CcfFramePlan three = frame({ 20, 20 }, 0, 100, 951);
        BuiltFrame more = buildFrame(three);
        // Lowered after buildFrame has coded the region, so the stream keeps its three planes. Set
        // in the plan instead, it would give a consistent two-bit frame.
        more.fields.levelBits[0] = 2;
        CcfFixture fixture;
        fixture.name = "ccf-refused/region-3-planes-for-2-bits";
        fixture.refused = true;
        fixture.image.bytes = writeCcfFrame(more.fields);
        out.push_back(fixture);
    }

    // Colour pictures whose layers do not fit.
    CcfFixture badBlockType
        = refusedFrom("layer-block-type-7", colour("", frame({ 20, 20 }, 0, 100, 920), 1, 1, 1));
    {
        std::vector<uint8_t>& bytes = badBlockType.image.bytes;
        const std::size_t s = (std::size_t { bytes[kCcfFrameLength] } << 24)
            | (bytes[kCcfFrameLength + 1] << 16) | (bytes[kCcfFrameLength + 2] << 8)
            | bytes[kCcfFrameLength + 3];
        // A layer block is a four-byte length, a type byte and then the data. Skipping 5 bytes and
        // the data of the first block leads to the second: with 100 bytes of data it starts at s +
        // 105, and its type byte is at s + 109. Both layers are of type 1 here, so the second
        // block belongs to plane 2.
        const std::size_t second = s + 5 + static_cast<std::size_t>(layerBlockLength(&bytes[s]));
        bytes.at(second + 4) = 7; // plane 2's block
    }
    out.push_back(badBlockType);
    // A block-mapped layer marking four blocks with a patch image of one.
    {
        CcfFramePlan plan = frame({ 40, 40 }, 0, 100, 960);
        BuiltFrame built = buildFrame(plan);
        // The header fields are set before writing, and the layer blocks are then appended by
        // hand, since they are meant to contradict each other.
        built.fields.colourMode = 1;
        built.fields.layer1Type = 3;
        built.fields.layer2Type = 3;
        CcfFixture fixture;
        fixture.name = "ccf-refused/type3-fewer-patches-than-marks";
        fixture.refused = true;
        fixture.image.bytes = writeCcfFrame(built.fields);
        GreyImage map(2, 2);
        std::fill(map.pixels.begin(), map.pixels.end(), 1);
        CcfLayerPlan half;
        half.type = 2;
        const BuiltLayer doubled = buildLayer(half, 40, 40, GreyImage(40, 40), 1);
        // The blocks of a type-3 layer follow in a fixed order: the map, the half-size plane, then
        // the patch JPEG. All four map entries are 1, while the 16 × 16 JPEG has room for one
        // patch.
        std::vector<uint8_t> blocks = writeLayerBlock(kCcfPlaneStreamBlock, writePlaneStream(map, 1));
        blocks.insert(blocks.end(), doubled.blocks.begin(), doubled.blocks.end());
        const std::vector<uint8_t> patch = writeLayerBlock(kCcfJpegBlock, encodeGreyJpeg(GreyImage(16, 16)));
        blocks.insert(blocks.end(), patch.begin(), patch.end());
        // Both layers are of type 3, so the same blocks are appended once for each.
        for (int i = 0; i < 2; ++i)
            fixture.image.bytes.insert(fixture.image.bytes.end(), blocks.begin(), blocks.end());
        out.push_back(fixture);
    }
    // A type-2 layer holding a full-size plane, and a type-1 layer holding a half-size one.
    for (int type : { 1, 2 }) {
        CcfFixture fixture = colour("", frame({ 20, 20 }, 0, 100, 930 + type), 1, type, type);
        CcfFramePlan plan = frame({ 20, 20 }, 0, 100, 930 + type);
        BuiltFrame built = buildFrame(plan);
        built.fields.colourMode = 1;
        built.fields.layer1Type = static_cast<uint8_t>(type);
        built.fields.layer2Type = static_cast<uint8_t>(type);
        fixture.image.bytes = writeCcfFrame(built.fields);
        CcfLayerPlan wrong;
        // The header keeps the one type while the layer is built as the other: type 1 in the
        // header gets a half-size plane, type 2 a full-size one. The blocks are well formed, so
        // only the plane's size gives the mismatch away.
        wrong.type = type == 1 ? 2 : 1;
        const BuiltLayer layer = buildLayer(wrong, 20, 20, GreyImage(20, 20), 1);
        for (int i = 0; i < 2; ++i)
            fixture.image.bytes.insert(fixture.image.bytes.end(), layer.blocks.begin(), layer.blocks.end());
        out.push_back(refusedFrom(type == 1 ? "type1-layer-half-size" : "type2-layer-full-size", fixture));
    }
}

} // namespace

// The plan also feeds colour-bench-640x480 in addColour, so a change here alters both the
// benchmark and a corpus file.
CcfImagePlan benchmarkImagePlan()
{
    CcfImagePlan plan;
    plan.frame = frame({ 640, 480 }, 3, 101, 1000);
    setV101(plan.frame, 2, 1, 2, 1);
    plan.frame.markPercent = 30;
    plan.colourMode = 1;
    plan.layers[0].type = 2;
    plan.layers[1].type = 3;
    plan.layers[1].markPercent = 25;
    plan.layers[1].stripBlocks = 8;
    return plan;
}

// Only the plan is returned, for the caller to build; ccfFixtures() does not include this page.
CcfImagePlan onebitPagePlan()
{
    CcfImagePlan plan;
    plan.frame = frame({ 2480, 3508 }, 1, 100, 1001);
    setLevelBits(plan.frame, 1, 0, 0);
    return plan;
}

std::vector<CcfFixture> ccfFixtures()
{
    std::vector<CcfFixture> fixtures;
    addFrames(fixtures);
    addTemplateFrames(fixtures);
    addColour(fixtures);
    addRefused(fixtures);
    return fixtures;
}

} // namespace ccfgen
