// Writes the seeds of the JBIG2 fuzzer into the folder given: JBIG2 files of small random and
// text-like pages (typical prediction on and off, widths on and off byte bounds), of every
// template with its adaptive pixels moved, and of two regions placed on a page of default pixel 1;
// plane streams of two and three 64 × 64 pages, and one 64 × 128 page packing two bits of a
// 64 × 64 plane. Each seed is replaced only by a whole file (platform/outputfile).
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/GenericRegionEncoder.h"
#include "writers/ccf/Jbig2Segments.h"
#include "writers/ccf/Jbig2Writer.h"
#include "writers/ccf/PlaneStream.h"
#include "tools/support/args/CommandLine.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "jbig2seeds", "usage: jbig2seeds <seed-folder>\n",
    "Writes the seeds of the JBIG2 fuzzer into the folder: small pages and plane streams.\n"
    "Exit status: 0 written, 1 a seed could not be written, 2 bad arguments.\n" };

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string message;
    if (platform::writeWholeFile(path.c_str(), bytes.data(), bytes.size(), &message))
        return true;
    std::fprintf(stderr, "jbig2seeds: %s\n", message.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, {});
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    if (arguments.operands().size() != 1)
        return arguments.refuse();
    const std::string folder = arguments.operands()[0];
    bool ok = true;
    struct Page {
        const char* name;
        std::uint32_t width, height;
        bool textLike;
        bool typicalPrediction;
    };
    const Page pages[] = {
        { "random_1x3", 1, 3, false, false },
        { "random_13x2_tpgdon", 13, 2, false, true },
        { "random_61x9", 61, 9, false, false },
        { "random_64x4_tpgdon", 64, 4, false, true },
        { "text_40x30_tpgdon", 40, 30, true, true },
        { "text_100x48", 100, 48, true, false },
    };
    for (const Page& p : pages) {
        const ccfgen::Bitmap page = p.textLike
            ? ccfgen::textLikeBitmap(p.width, p.height, p.width)
            : ccfgen::randomBitmap(p.width, p.height, p.width + p.height, 30);
        ok = writeFile(folder + "/" + p.name + ".jb2", ccfgen::writeJbig2Page(page, p.typicalPrediction))
            && ok;
    }
    // Every template with moved adaptive pixels, typical prediction on.
    struct Coded {
        const char* name;
        int templateId;
        std::vector<ccfgen::AtPixel> at;
    };
    const Coded coded[] = {
        { "template0_at_30x20", 0, { { -1, -1 }, { -7, -2 }, { 9, -4 }, { -2, 0 } } },
        { "template1_at_30x20", 1, { { -12, 0 } } },
        { "template2_at_30x20", 2, { { -3, -1 } } },
        { "template3_at_30x20", 3, { { 5, -3 } } },
    };
    for (const Coded& c : coded) {
        ccfgen::Jbig2FileOptions options;
        options.coding.templateId = c.templateId;
        options.coding.atPixels = c.at;
        options.coding.typicalPrediction = true;
        ok = writeFile(folder + "/" + c.name + ".jb2",
                 ccfgen::writeJbig2File(ccfgen::textLikeBitmap(30, 20, 3), options))
            && ok;
    }
    // A page of default pixel 1 under a page-wide region (XNOR) and a lossless one placed off byte
    // bounds (AND).
    {
        const ccfgen::GenericRegionCoding plainCoding;
        ccfgen::GenericRegionHeader first;
        first.width = 40;
        first.height = 24;
        first.combinationOperator = 3;
        ccfgen::GenericRegionHeader second;
        second.width = 13;
        second.height = 9;
        second.x = 21;
        second.y = 11;
        second.combinationOperator = 1;
        const std::vector<std::uint8_t> firstCode
            = ccfgen::encodeGenericRegion(ccfgen::randomBitmap(40, 24, 5, 40), plainCoding);
        const std::vector<std::uint8_t> secondCode
            = ccfgen::encodeGenericRegion(ccfgen::randomBitmap(13, 9, 6, 60), plainCoding);
        ok = writeFile(folder + "/placed_regions_40x24.jb2",
                 ccfgen::assembleJbig2File({
                     { 0, 48, 1, ccfgen::pageInformationData(40, 24, 0x04) },
                     { 1, 38, 1, ccfgen::genericRegionData(first, firstCode) },
                     { 2, 39, 1, ccfgen::genericRegionData(second, secondCode) },
                     { 3, 51, 0, {} },
                 }))
            && ok;
    }
    for (int planes : { 2, 3 }) {
        std::vector<std::vector<std::uint8_t>> files;
        for (int i = 0; i < planes; ++i)
            files.push_back(ccfgen::writeJbig2Page(ccfgen::randomBitmap(64, 64, 40 + i, 10), i == 1));
        ok = writeFile(folder + "/planes_" + std::to_string(planes) + "_64x64.bin",
                 ccfgen::assemblePlaneStream(files))
            && ok;
    }
    // Two bits of a 64 × 64 plane packed into one 64 × 128 page, rows interleaved.
    const ccfgen::Bitmap packed = ccfgen::randomBitmap(64, 128, 77, 15);
    ok = writeFile(folder + "/packed_2_64x64.bin",
             ccfgen::assemblePlaneStream({ ccfgen::writeJbig2Page(packed, false) }))
        && ok;
    if (!ok) {
        std::fprintf(stderr, "jbig2seeds: cannot write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
