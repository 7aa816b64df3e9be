/*
 * Gathers the whole fixture corpus as a list of file names and contents, and writes nothing to
 * disk itself. jbig2Fixtures() and planeFixtures() describe sources, coding options and expected
 * results without encoding them; fixtureFiles() encodes these, adds the CCF and JPEG fixtures,
 * which arrive with their bytes, and puts the expected images beside them. Flags on a fixture
 * decide which images accompany it, so a picture without a known result still yields its encoded
 * file. Sources come from fixed seeds, which keeps the pictures the same from run to run.
 */
#include "tests/support/ccfgen/FixtureSet.h"

#include "tests/support/ccfgen/CcfFixtures.h"
#include "tests/support/ccfgen/JpegFixtures.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/NetPbm.h"
#include "writers/ccf/PlaneStream.h"

namespace ccfgen {
namespace {

struct Size {
    int width;
    int height;
};

// Edges on and off byte bounds, from one pixel to a full screen.
const Size kSizes[] = { { 1, 1 }, { 20, 12 }, { 20, 20 }, { 61, 43 }, { 100, 48 }, { 640, 480 } };

std::string sizeName(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The starting point of the JBIG2 fixtures: the expected page is the source itself. Callers that
// change the source afterwards must change the expected page too. The suffix keeps the names of a
// pair coded with and without typical prediction apart.
Jbig2Fixture plain(const std::string& name, const Bitmap& source, bool typicalPrediction)
{
    Jbig2Fixture fixture;
    fixture.name = "jbig2/" + name + (typicalPrediction ? "-tpgdon" : "");
    fixture.source = source;
    fixture.options.coding.typicalPrediction = typicalPrediction;
    fixture.expected = source;
    return fixture;
}

// Interleaves three separate planes into one RGB image: sample i of plane c goes to i × 3 + c, so
// pixel 2 of plane 1 lands at index 7. The size is taken from plane 0, and the other two must hold
// as many samples.
RgbImage rgbOf(const DecodedJpeg& decoded)
{
    RgbImage image(decoded.planes[0].width, decoded.planes[0].height);
    for (std::size_t i = 0; i < decoded.planes[0].pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            image.pixels[i * 3 + c] = decoded.planes[c].pixels[i];
    return image;
}

} // namespace

std::vector<Jbig2Fixture> jbig2Fixtures()
{
    std::vector<Jbig2Fixture> fixtures;
    uint64_t seed = 1;
    for (const Size& size : kSizes) {
        for (bool typical : { false, true }) {
            const std::string dims = sizeName(size.width, size.height);
            fixtures.push_back(plain("random-" + dims, randomBitmap(size.width, size.height, seed), typical));
            fixtures.push_back(plain("text-" + dims, textLikeBitmap(size.width, size.height, seed), typical));
        }
        // Raised once per size and not per fixture, so both settings of typical prediction code
        // the same bitmap and their results can be compared.
        ++seed;
    }

    // Whole pages of one colour, and rows repeated: typical prediction on the first row and on.
    Bitmap black(61, 43);
    std::fill(black.pixels.begin(), black.pixels.end(), 1);
    fixtures.push_back(plain("black-61x43", black, true));
    fixtures.push_back(plain("white-61x43", Bitmap(61, 43), true));
    Bitmap stripes = textLikeBitmap(100, 48, 7);
    // Rows 24 to 47 all repeat row 23, so the lower half is what typical prediction can mark as
    // unchanged from the row above.
    for (int y = 24; y < 48; ++y)
        for (int x = 0; x < 100; ++x)
            stripes.set(x, y, stripes.at(x, 23));
    fixtures.push_back(plain("repeated-rows-100x48", stripes, true));

    // Regions of one, two and three rows.
    for (int rows : { 1, 2, 3 })
        for (bool typical : { false, true })
            fixtures.push_back(
                plain("rows-64x" + std::to_string(rows), randomBitmap(64, rows, 40 + rows), typical));

    // The header forms a reader must take in its stride.
    const Bitmap page = textLikeBitmap(61, 43, 11);
    // Each form changes the file options only, never the page, so all of them must decode to the
    // same pixels.
    struct HeaderForm {
        const char* name;
        void (*apply)(Jbig2FileOptions&);
    };
    const HeaderForm forms[] = {
        { "header-no-page-count", [](Jbig2FileOptions& o) { o.pageCountGiven = false; } },
        { "header-long-page-association", [](Jbig2FileOptions& o) { o.longPageAssociation = true; } },
        { "header-comment",
            [](Jbig2FileOptions& o) {
                o.commentSegment = true;
                // The comment adds a segment and leaving out the end-of-page segment takes one
                // away, so the number of segment headers stays the same. With both present the
                // file becomes the five-segment-headers picture, which is among the refused ones
                // below.
                o.endOfPage = false;
            } },
        { "header-comment-long-count",
            [](Jbig2FileOptions& o) {
                o.commentSegment = true;
                o.longReferredCount = true;
                o.endOfPage = false;
            } },
        { "header-comment-2-byte-refs",
            [](Jbig2FileOptions& o) {
                o.commentSegment = true;
                o.endOfPage = false;
                // JBIG2 sizes the references to other segments by the number of the referring
                // segment: one byte up to 256, two up to 65536, four beyond. Starting at 300 gives
                // two-byte references, and 70000 in the next form gives four-byte ones.
                o.firstSegmentNumber = 300;
            } },
        { "header-comment-4-byte-refs",
            [](Jbig2FileOptions& o) {
                o.commentSegment = true;
                o.endOfPage = false;
                o.firstSegmentNumber = 70000;
                o.longPageAssociation = true;
            } },
        { "header-no-end-of-page", [](Jbig2FileOptions& o) { o.endOfPage = false; } },
    };
    for (const HeaderForm& form : forms) {
        Jbig2Fixture fixture = plain(form.name, page, false);
        form.apply(fixture.options);
        fixtures.push_back(fixture);
    }

    // Every template, with its adaptive pixels at their nominal places and moved, and a region
    // smaller than the page at its top left.
    for (int templateId : { 0, 1, 3 }) {
        Jbig2Fixture fixture = plain("template" + std::to_string(templateId) + "-61x43", page, true);
        fixture.options.coding.templateId = templateId;
        fixtures.push_back(fixture);
    }
    struct Moved {
        const char* name;
        int templateId;
        // The number of places must suit the template: four for template 0, one for templates 1 to
        // 3.
        std::vector<AtPixel> at;
    };
    const Moved moved[] = {
        { "template0-at-moved-61x43", 0, { { -1, -1 }, { -7, -2 }, { 9, -4 }, { -2, 0 } } },
        { "template1-at-moved-61x43", 1, { { -12, 0 } } },
        { "template2-at-moved-61x43", 2, { { -3, -1 } } },
        { "template3-at-moved-61x43", 3, { { 5, -3 } } },
    };
    for (const Moved& m : moved) {
        for (bool typical : { false, true }) {
            Jbig2Fixture fixture = plain(m.name, page, typical);
            fixture.options.coding.templateId = m.templateId;
            fixture.options.coding.atPixels = m.at;
            fixtures.push_back(fixture);
        }
    }
    {
        Jbig2Fixture fixture = plain("region-smaller-than-page-61x43", page, false);
        fixture.options.regionWidth = 40;
        fixture.options.regionHeight = 30;
        // Only the 40 × 30 region is coded, so what lies outside it can't be recovered. The source
        // is rebuilt as a blank page with just that corner copied in, and the expected page must
        // follow it, or the comparison would ask for pixels the file does not hold.
        fixture.source = Bitmap(page.width, page.height);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                fixture.source.set(x, y, page.at(x, y));
        fixture.expected = fixture.source;
        fixtures.push_back(fixture);
    }
    // A code without its end marker: the viewer's decoder reads 0xFF bytes past the end of the
    // data, which gives the same pixels; a missing marker is outside the coding standard, and a
    // conforming decoder may end otherwise.
    {
        Jbig2Fixture fixture = plain("code-without-end-marker-61x43", page, false);
        fixture.options.dropEndMarker = true;
        // Only the claim about conforming decoders is withdrawn. The expected page stays known, so
        // fixtureFiles() still writes the .pbm.
        fixture.conformingDecodesSource = false;
        fixtures.push_back(fixture);
    }
    // Adaptive-pixel bytes that misstate the nominal place the pixels were coded with: every
    // decoder reads the pixels through the stated place, which gives another page, the same in
    // all of them.
    {
        Jbig2Fixture fixture = plain("at-bytes-misstated-61x43", page, false);
        fixture.options.writtenAtBytes = { -1, -1 };
        fixture.conformingDecodesSource = false;
        // With both flags off, fixtureFiles() writes the .jb2 alone: neither the source nor any
        // other page is recorded as the right answer.
        fixture.expectedKnown = false;
        fixtures.push_back(fixture);
    }

    // Files the viewer's decoder refuses.
    struct RefusedForm {
        const char* name;
        bool conformingDecodesSource;
        void (*apply)(Jbig2FileOptions&);
    };
    const RefusedForm refused[] = {
        { "sequential", true, [](Jbig2FileOptions& o) { o.sequential = true; } },
        { "two-page-informations", false, [](Jbig2FileOptions& o) { o.pageInformationTwice = true; } },
        { "five-segment-headers", true, [](Jbig2FileOptions& o) { o.commentSegment = true; } },
    };
    for (const RefusedForm& form : refused) {
        Jbig2Fixture fixture = plain(form.name, page, false);
        // Replaces the name set by plain(), whose jbig2/ prefix would put the file among the
        // accepted ones.
        fixture.name = std::string("jbig2-refused/") + form.name;
        form.apply(fixture.options);
        fixture.conformingDecodesSource = form.conformingDecodesSource;
        fixture.viewerRefuses = true;
        fixtures.push_back(fixture);
    }
    return fixtures;
}

// Encodes a fixture in the layout it asks for. The bit positions count only for packed streams and
// are ignored otherwise.
std::vector<uint8_t> writePlaneFixture(const PlaneFixture& fixture)
{
    if (!fixture.packed)
        return writePlaneStream(fixture.image, fixture.bits, fixture.options);
    // An empty list stands for the descending positions of the fixture's bit count; a given one,
    // such as 7, 6, 5, is used as it is.
    const std::vector<int> positions
        = fixture.positions.empty() ? descendingBitPositions(fixture.bits) : fixture.positions;
    return writePackedPlaneStream(fixture.image, positions, fixture.options);
}

std::vector<PlaneFixture> planeFixtures()
{
    struct Plan {
        Size size;
        int bits;
        bool packed;
        bool typical;
    };
    const Plan plans[] = {
        { { 1, 1 }, 1, false, false },
        { { 20, 12 }, 1, false, true },
        { { 20, 20 }, 2, true, false },
        { { 61, 43 }, 3, false, false },
        { { 61, 43 }, 3, true, true },
        { { 100, 48 }, 4, false, true },
        { { 100, 48 }, 8, true, false },
        { { 640, 480 }, 8, false, false },
        { { 640, 480 }, 8, false, true },
    };
    std::vector<PlaneFixture> fixtures;
    uint64_t seed = 100;
    for (const Plan& plan : plans) {
        PlaneFixture fixture;
        fixture.name = "planes/grey-" + sizeName(plan.size.width, plan.size.height) + "-b"
            + std::to_string(plan.bits) + (plan.packed ? "-packed" : "") + (plan.typical ? "-tpgdon" : "");
        // The seed goes up with each plan, so two plans of the same size and depth, such as the
        // last two, hold different pictures, unlike the pairs in jbig2Fixtures().
        fixture.image = greyPicture(plan.size.width, plan.size.height, plan.bits, seed++);
        fixture.bits = plan.bits;
        fixture.packed = plan.packed;
        fixture.options.coding.typicalPrediction = plan.typical;
        fixtures.push_back(fixture);
    }
    // Planes coded with the other templates, adaptive pixels moved.
    PlaneFixture t0;
    t0.name = "planes/grey-61x43-b3-template0-at-moved";
    t0.image = greyPicture(61, 43, 3, 150);
    t0.bits = 3;
    t0.options.coding.templateId = 0;
    t0.options.coding.atPixels = { { 1, -1 }, { -5, -1 }, { 0, -3 }, { -2, 0 } };
    fixtures.push_back(t0);
    PlaneFixture t3;
    t3.name = "planes/grey-100x48-b4-packed-tpgdon-template3";
    t3.image = greyPicture(100, 48, 4, 151);
    t3.bits = 4;
    t3.packed = true;
    t3.options.coding.templateId = 3;
    t3.options.coding.typicalPrediction = true;
    fixtures.push_back(t3);
    // Packed planes that carry the high bits 7, 6 and 5 of each pixel.
    PlaneFixture high;
    high.name = "planes/grey-61x43-b3-packed-q765";
    // The nine plans used seeds 100 to 108, so this picture gets 109. A plan added to the table
    // changes it as well, while the two pictures above have fixed seeds.
    high.image = greyPicture(61, 43, 3, seed);
    // Moves the three low bits to the top of the byte: 5, or 101 in binary, becomes 160. The image
    // must be shifted to match the positions below, and as it is also the expected picture, the
    // .pgm holds the shifted values.
    for (uint8_t& pixel : high.image.pixels)
        pixel = static_cast<uint8_t>(pixel << 5);
    high.bits = 3;
    high.packed = true;
    high.positions = { 7, 6, 5 };
    fixtures.push_back(high);
    return fixtures;
}

// The order of the list is that of the four groups, with an encoded file ahead of its expected
// images. A fixture's name is the common stem, so it must be unique within the corpus.
std::vector<FixtureFile> fixtureFiles()
{
    std::vector<FixtureFile> files;
    for (const Jbig2Fixture& fixture : jbig2Fixtures()) {
        files.push_back({ fixture.name + ".jb2", writeJbig2File(fixture.source, fixture.options) });
        if (!fixture.viewerRefuses && fixture.expectedKnown)
            files.push_back({ fixture.name + ".pbm", writePbm(fixture.expected) });
        // The source is written on its own only where the .pbm does not already show it: the
        // viewer refuses the file, or its result differs from the source. At present this applies
        // to sequential and five-segment-headers.
        if (fixture.conformingDecodesSource
            && (fixture.viewerRefuses || !(fixture.source == fixture.expected)))
            files.push_back({ fixture.name + ".source.pbm", writePbm(fixture.source) });
    }
    for (const PlaneFixture& fixture : planeFixtures()) {
        files.push_back({ fixture.name + ".bin", writePlaneFixture(fixture) });
        files.push_back({ fixture.name + ".pgm", writePgm(fixture.image) });
    }
    for (const CcfFixture& fixture : ccfFixtures()) {
        files.push_back({ fixture.name + ".ccf", fixture.image.bytes });
        // A refused picture has its .ccf file and nothing else, so the images in the fixture are
        // not looked at.
        if (fixture.refused)
            continue;
        if (!fixture.image.colour) {
            files.push_back({ fixture.name + ".pgm", writePgm(fixture.image.grey) });
            continue;
        }
        // A colour picture has its grey decode under a separate suffix, beside the .ppm. If the
        // colour result is not known, the grey image is the only reference.
        files.push_back({ fixture.name + ".grey.pgm", writePgm(fixture.image.grey) });
        if (fixture.image.colourKnown)
            files.push_back({ fixture.name + ".ppm", writePpm(fixture.image.rgb) });
    }
    for (const JpegFixture& fixture : jpegFixtures()) {
        files.push_back({ fixture.name + ".jpg", fixture.bytes });
        const DecodedJpeg& d = fixture.decoded;
        // One component gives a grey image; any other count goes through rgbOf(), which reads
        // three planes.
        files.push_back(d.components == 1 ? FixtureFile { fixture.name + ".pgm", writePgm(d.planes[0]) }
                                          : FixtureFile { fixture.name + ".ppm", writePpm(rgbOf(d)) });
        const std::string res
            = std::to_string(fixture.xResolution) + " " + std::to_string(fixture.yResolution) + "\n";
        files.push_back({ fixture.name + ".res", std::vector<uint8_t>(res.begin(), res.end()) });
    }
    return files;
}

} // namespace ccfgen
