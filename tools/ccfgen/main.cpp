// ccfgen jbig2 IN.pbm OUT.jb2 [--tpgdon] [--template N] [--at DX,DY[,DX,DY...]]
// ccfgen planes IN.pgm OUT.bin [--packed] [--bits B] [--tpgdon]
// ccfgen bench [--page] OUT.ccf
// ccfgen --all DIR
// Writes a JBIG2 file of one page coded as one generic region, a plane stream of an 8-bit grey
// picture (one page per bit, or every bit in one packed page), the 640 × 480 colour CCF picture
// the decoding benchmark times (with its expected OUT.ppm beside it) or with --page its 2480 × 3508
// one-bit grey page (with OUT.pgm), or the whole fixture corpus
// with the expected image beside each file. Exit status: 0 done, 1 an input refused (not a
// regular file, too large, or no picture of the form the command reads) or a file not written,
// 2 bad arguments.
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tests/support/ccfgen/CcfFixtures.h"
#include "tests/support/ccfgen/FixtureSet.h"
#include "tools/support/args/CommandLine.h"
#include "writers/ccf/Jbig2Writer.h"
#include "writers/ccf/NetPbm.h"
#include "writers/ccf/PlaneStream.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "ccfgen",
    "usage: ccfgen jbig2 IN.pbm OUT.jb2 [--tpgdon] [--template N] [--at DX,DY[,DX,DY...]]\n"
    "       ccfgen planes IN.pgm OUT.bin [--packed] [--bits B] [--tpgdon]\n"
    "       ccfgen bench [--page] OUT.ccf\n"
    "       ccfgen --all DIR\n",
    "Writes a JBIG2 file of one page, a plane stream of a greymap, the decoding benchmark's CCF\n"
    "picture with its expected image beside it, or the whole fixture corpus into DIR.\n"
    "Exit status: 0 done, 1 an input refused (not a regular file, too large, or no picture of the\n"
    "form the command reads) or a file not written, 2 bad arguments.\n" };

// The largest input read: a 64-megapixel greymap and its header.
constexpr std::size_t kInputLimitBytes = (std::size_t { 1 } << 26) + 4096;

int usage(const std::string& problem)
{
    return toolargs::refuse(kUsage, problem);
}

// The arguments after the command word: its options and its operands, which must be `count`.
// Empty when the command goes on; else the status the tool ends with.
std::optional<int> readCommand(toolargs::CommandLine& arguments, const std::vector<std::string>& args,
    std::size_t count, const std::string& missing)
{
    if (const std::optional<int> done = arguments.read(args))
        return done;
    const std::vector<std::string>& operands = arguments.operands();
    if (operands.size() < count)
        return usage(missing);
    if (operands.size() > count)
        return usage("unexpected argument " + operands[count]);
    return std::nullopt;
}

// A FIFO, a device or a folder is refused by its kind and a larger file by its size, unread.
bool readInput(const std::string& path, std::vector<uint8_t>& bytes)
{
    platform::InputFile input(path.c_str(), { kInputLimitBytes, false, "a NetPBM picture" });
    if (!input.readAll(bytes)) {
        std::fprintf(stderr, "ccfgen: %s: cannot read: %s\n", path.c_str(), input.reason().c_str());
        return false;
    }
    return true;
}

// Replaced only by a whole file; never a folder, a FIFO, a device or the input.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string message;
    if (!platform::writeWholeFile(path.c_str(), bytes.data(), bytes.size(), &message)) {
        std::fprintf(stderr, "ccfgen: %s\n", message.c_str());
        return false;
    }
    return true;
}

bool parseInt(const std::string& text, int low, int high, int& value)
{
    try {
        std::size_t used = 0;
        const long parsed = std::stol(text, &used, 10);
        if (used != text.size() || parsed < low || parsed > high)
            return false;
        value = static_cast<int>(parsed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The adaptive pixels of --at: (dx, dy) pairs, each pixel decoded before the one it codes (on a row
// above, or left of it on its own row) within the signed bytes the file stores.
bool parseAdaptivePixels(const std::string& text, std::vector<ccfgen::AtPixel>& pixels)
{
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        int value = 0;
        if (!parseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                -128, 127, value))
            return false;
        values.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() % 2 != 0)
        return false;
    pixels.clear();
    for (std::size_t i = 0; i < values.size(); i += 2) {
        const ccfgen::AtPixel pixel { values[i], values[i + 1] };
        if (pixel.dy > 0 || (pixel.dy == 0 && pixel.dx >= 0))
            return false;
        pixels.push_back(pixel);
    }
    return true;
}

int runJbig2(const std::vector<std::string>& args)
{
    toolargs::CommandLine arguments(
        kUsage, { { "--tpgdon" }, { "--template", "a value" }, { "--at", "a value" } });
    if (const std::optional<int> done = readCommand(arguments, args, 2, "jbig2 needs IN.pbm and OUT.jb2"))
        return *done;
    const std::vector<std::string>& paths = arguments.operands();
    ccfgen::Jbig2FileOptions options;
    options.coding.typicalPrediction = arguments.isSet("--tpgdon");
    if (const std::string value = arguments.value("--template");
        arguments.isSet("--template") && !parseInt(value, 0, 3, options.coding.templateId))
        return usage("--template " + value + ": expected 0 to 3");
    if (const std::string value = arguments.value("--at");
        arguments.isSet("--at") && !parseAdaptivePixels(value, options.coding.atPixels))
        return usage("--at " + value + ": expected DX,DY pairs on a row above or left on the same row");
    if (!options.coding.atPixels.empty()
        && options.coding.atPixels.size() != ccfgen::nominalAtPixels(options.coding.templateId).size())
        return usage("--at: template " + std::to_string(options.coding.templateId) + " takes "
            + std::to_string(ccfgen::nominalAtPixels(options.coding.templateId).size()) + " adaptive pixels");
    std::vector<uint8_t> input;
    if (!readInput(paths[0], input))
        return 1;
    ccfgen::Bitmap page;
    std::string error;
    if (!ccfgen::readPbm(input, page, error)) {
        std::fprintf(stderr, "ccfgen: %s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    return writeOutput(paths[1], ccfgen::writeJbig2File(page, options)) ? 0 : 1;
}

int runPlanes(const std::vector<std::string>& args)
{
    toolargs::CommandLine arguments(kUsage, { { "--tpgdon" }, { "--packed" }, { "--bits", "a value" } });
    if (const std::optional<int> done = readCommand(arguments, args, 2, "planes needs IN.pgm and OUT.bin"))
        return *done;
    const std::vector<std::string>& paths = arguments.operands();
    ccfgen::Jbig2FileOptions options;
    options.coding.typicalPrediction = arguments.isSet("--tpgdon");
    const bool packed = arguments.isSet("--packed");
    int bits = 8;
    if (const std::string value = arguments.value("--bits");
        arguments.isSet("--bits") && !parseInt(value, 1, 8, bits))
        return usage("--bits " + value + ": expected 1 to 8");
    std::vector<uint8_t> input;
    if (!readInput(paths[0], input))
        return 1;
    ccfgen::GreyImage image;
    std::string error;
    if (!ccfgen::readPgm(input, image, error)) {
        std::fprintf(stderr, "ccfgen: %s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> stream;
    try {
        stream = packed ? ccfgen::writePackedPlaneStream(image, ccfgen::descendingBitPositions(bits), options)
                        : ccfgen::writePlaneStream(image, bits, options);
    } catch (const std::invalid_argument& problem) {
        std::fprintf(stderr, "ccfgen: %s: %s\n", paths[0].c_str(), problem.what());
        return 1;
    }
    return writeOutput(paths[1], stream) ? 0 : 1;
}

int runAll(const std::vector<std::string>& args)
{
    toolargs::CommandLine arguments(kUsage, {});
    if (const std::optional<int> done = readCommand(arguments, args, 1, "--all needs DIR"))
        return *done;
    const std::filesystem::path root(arguments.operands()[0]);
    std::vector<ccfgen::FixtureFile> files;
    try {
        files = ccfgen::fixtureFiles();
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "ccfgen: the corpus cannot be made: %s\n", problem.what());
        return 1;
    }
    for (const ccfgen::FixtureFile& file : files) {
        const std::filesystem::path path = root / file.path;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            std::fprintf(stderr, "ccfgen: %s: cannot make the folder: %s\n", path.parent_path().c_str(),
                error.message().c_str());
            return 1;
        }
        if (!writeOutput(path.string(), file.bytes))
            return 1;
    }
    return 0;
}

int runBench(const std::vector<std::string>& args)
{
    toolargs::CommandLine arguments(kUsage, { { "--page" } });
    if (const std::optional<int> done = readCommand(arguments, args, 1, "bench needs [--page] OUT.ccf"))
        return *done;
    const bool page = arguments.isSet("--page");
    const std::string& out = arguments.operands()[0];
    const ccfgen::BuiltImage image
        = ccfgen::buildImage(page ? ccfgen::onebitPagePlan() : ccfgen::benchmarkImagePlan());
    std::filesystem::path expected(out);
    expected.replace_extension(page ? ".pgm" : ".ppm");
    return writeOutput(out, image.bytes)
            && writeOutput(
                expected.string(), page ? ccfgen::writePgm(image.grey) : ccfgen::writePpm(image.rgb))
        ? 0
        : 1;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("no command");
    // The command word first; what follows it is the command's own.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "jbig2")
        return runJbig2(rest);
    if (args[0] == "planes")
        return runPlanes(rest);
    if (args[0] == "bench")
        return runBench(rest);
    if (args[0] == "--all")
        return runAll(rest);
    if (args[0] == "--help" || args[0] == "-h")
        return toolargs::showHelp(kUsage);
    return usage(
        (args[0].size() > 1 && args[0][0] == '-' ? "unknown option " : "unknown command ") + args[0]);
}
