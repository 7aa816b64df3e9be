// ccfdecode IN.ccf OUT.pgm|OUT.ppm [--grey]
// Decodes a CCF picture and writes it as a binary greymap (P5, one plane) or pixmap (P6, three
// planes), maxval 255. --grey decodes the base frame only. The output name's extension must
// match what the picture is. A picture larger than the decoder takes is named with its size and
// the limit; on another refused picture the decoder's error status is reported. The
// output is replaced only by a whole result, keeps its mode (a new one follows the umask), is
// written through a symbolic link, and is never a folder, a FIFO, a device or the input.
// Exit status: 0 done, 1 the picture was refused or a file could not be read (not a regular file,
// empty, larger than any picture) or written, 2 bad arguments.
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "tools/support/args/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "ccfdecode", "usage: ccfdecode IN.ccf OUT.pgm|OUT.ppm [--grey]\n",
    "Decodes a CCF picture into a binary greymap (one plane) or pixmap (three planes), named\n"
    ".pgm or .ppm as the picture is. --grey decodes the base frame only.\n"
    "Exit status: 0 done, 1 the picture was refused or a file could not be read or written,\n"
    "2 bad arguments or an output name of the wrong kind.\n" };

// The largest input read: the image library's cap on a picture's pixels (kKipMaxBufferBytes,
// 256 MiB). Coded pictures are smaller than their pixels; one that is not is refused unread.
constexpr std::uint64_t kInputLimitBytes = kKipMaxBufferBytes;
// The header the size is read from.
constexpr std::size_t kCcfHeaderBytes = 41;

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The picture's bytes. A FIFO, a device or a folder is refused by its kind and a file larger than
// any picture by its size, before anything is read.
bool readInput(const char* path, std::vector<std::uint8_t>& bytes)
{
    platform::InputFile input(path, { kInputLimitBytes, false, "a CCF picture" });
    if (!input.readAll(bytes)) {
        std::fprintf(stderr, "ccfdecode: %s\n", input.message().c_str());
        return false;
    }
    return true;
}

std::vector<std::uint8_t> netpbm(PlanarImage* image)
{
    const std::int32_t width = kp_width(image);
    const std::int32_t height = kp_height(image);
    const bool colour = kp_planes(image) == 3;
    const std::string head = std::string(colour ? "P6\n" : "P5\n") + std::to_string(width) + " "
        + std::to_string(height) + "\n255\n";
    const std::size_t planeBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out(head.begin(), head.end());
    if (!colour) {
        out.insert(out.end(), image->pixels, image->pixels + planeBytes);
        return out;
    }
    out.reserve(out.size() + 3 * planeBytes);
    for (std::size_t i = 0; i < planeBytes; ++i) {
        out.push_back(image->pixels[i]);
        out.push_back(image->pixels[planeBytes + i]);
        out.push_back(image->pixels[2 * planeBytes + i]);
    }
    return out;
}

// Whether the header gives more pixels than the decoder takes (kCcfMaxPixels), with the size.
bool isTooLarge(const std::vector<std::uint8_t>& bytes, std::int32_t& width, std::int32_t& height)
{
    if (bytes.size() < kCcfHeaderBytes)
        return false;
    width = ccf_header_width(bytes.data());
    height = ccf_header_height(bytes.data());
    return width > 0 && height > 0
        && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kCcfMaxPixels;
}

bool writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string message;
    if (platform::writeWholeFile(path.c_str(), bytes.data(), bytes.size(), &message))
        return true;
    std::fprintf(stderr, "ccfdecode: %s\n", message.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, { { "--grey" } });
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    const std::vector<std::string>& paths = arguments.operands();
    if (paths.size() != 2)
        return arguments.refuse();
    const int flag = arguments.isSet("--grey") ? 0 : 1;
    const bool wantsGrey = endsWith(paths[1], ".pgm");
    if (!wantsGrey && !endsWith(paths[1], ".ppm"))
        return arguments.refuse(paths[1] + ": the output is named .pgm or .ppm");
    std::vector<std::uint8_t> bytes;
    if (!readInput(paths[0].c_str(), bytes))
        return 1;
    std::unique_ptr<PlanarImage, ImageDeleter> image(ccf_decode_memory(bytes.data(), bytes.size(), flag));
    if (image == nullptr) {
        std::int32_t width = 0, height = 0;
        if (isTooLarge(bytes, width, height)) {
            std::fprintf(stderr,
                "ccfdecode: %s: a picture of %d x %d: more than %llu pixels, the most this decoder takes\n",
                paths[0].c_str(), width, height, static_cast<unsigned long long>(kCcfMaxPixels));
            return 1;
        }
        std::fprintf(stderr, "ccfdecode: %s: not a picture this decoder reads\n", paths[0].c_str());
        ccf_report_error(stderr);
        return 1;
    }
    const bool grey = kp_planes(image.get()) == 1;
    if (grey != wantsGrey) {
        std::fprintf(stderr, "ccfdecode: %s is a %s picture: name the output .%s\n", paths[0].c_str(),
            grey ? "grey" : "colour", grey ? "pgm" : "ppm");
        return 2;
    }
    return writeOutput(paths[1], netpbm(image.get())) ? 0 : 1;
}
