// kipconvert IN OUT
// Reads a BMP/DIB file (it starts with "BM") or a CCF picture, from a file or from standard input
// ("-"), and writes it as the output name asks: ".pbm", ".pgm", ".ppm", ".pnm", ".bmp", ".dib",
// ".jpg", ".jpeg", any of them followed by ".gz", ".z" or ".Z" for a compressed file, "-" or
// "-.ppm" and the like for standard output, any other name the library's raw format; a name whose
// extension asks for a picture format that is not written (".png", ".gif", ".tif" ...) is refused
// as a bad argument, before anything is read. The output is the only file written, and an existing
// one is replaced only by a whole result; a folder, a FIFO, a device or the input itself is refused
// as the output. Exit status: 0 done, 1 the input was refused (not a regular file, empty, larger
// than any picture, no picture this library reads, or a bitmap larger than its file can hold) or
// the output could not be written, 2 bad arguments, 3 a partial result: the run-length codes of a
// bitmap ended before its last pixel, and what they gave was written, the pixels they lack as zero
// bytes (black, or the first palette colour).
#include "StandardInput.h"

#include "platform/inputfile/InputFile.h"
#include "platform/inputfile/InputRecord.h"
#include "platform/outputfile/ToolOutputs.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"
#include "reader/codecs/kip/write/KipWrite.h"
#include "tools/support/args/CommandLine.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const toolargs::Usage kUsage { "kipconvert",
    "usage: kipconvert IN OUT   (IN or OUT \"-\": standard input or output)\n",
    "Converts a BMP/DIB or CCF picture into the file OUT names: .pbm, .pgm, .ppm, .pnm, .bmp, .dib,\n"
    ".jpg or .jpeg, each optionally followed by .gz, .z or .Z (compressed), any other name the raw\n"
    "format (a name of another picture format, .png or .gif, is refused); \"-\" or \"-.ppm\" and\n"
    "the like write standard output.\n"
    "Exit status: 0 converted, 1 the input was refused or the output could not be written,\n"
    "2 bad arguments (an output name of a format not written among them), 3 a partial result\n"
    "(run-length codes cut short).\n" };

// The largest input read: the image library's cap on a picture's pixels (kKipMaxBufferBytes,
// 256 MiB). Coded pictures are smaller than their pixels; one that is not is refused unread.
constexpr std::uint64_t kInputLimitBytes = kKipMaxBufferBytes;

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using Image = std::unique_ptr<PlanarImage, ImageDeleter>;

enum ExitStatus { Done = 0, Refused = 1, BadArguments = 2, Partial = 3 };

struct Loaded {
    Image image;
    bool isPartial = false;
};

// The picture's bytes, read once. A FIFO, a device or a folder is refused by its kind and a file
// larger than any picture by its size, before anything is read.
bool readInput(const char* path, std::vector<std::uint8_t>& bytes)
{
    if (std::strcmp(path, "-") == 0) {
        // A file redirected in is an input like a named one: the output may not replace it.
        platform::recordInput(STDIN_FILENO, "standard input");
        std::string error;
        if (readStandardInput(kInputLimitBytes, bytes, error))
            return true;
        std::fprintf(stderr, "kipconvert: %s\n", error.c_str());
        return false;
    }
    platform::InputFile input(path, { kInputLimitBytes, false, "a picture" });
    if (!input.readAll(bytes)) {
        std::fprintf(stderr, "kipconvert: %s\n", input.message().c_str());
        return false;
    }
    return true;
}

// A bitmap from the bytes already read. The loader refuses a picture larger than the bytes can
// hold, and keeps the rows of run-length codes that end early.
Loaded loadBitmap(const char* path, const std::vector<std::uint8_t>& bytes)
{
    Loaded loaded;
    std::string refusal;
    loaded.image = Image(kp_LoadBitmapPlanar(bytes.data(), bytes.size(), &loaded.isPartial, &refusal));
    if (loaded.image == nullptr)
        std::fprintf(stderr, "kipconvert: %s: %s\n", path,
            refusal.empty() ? "not a bitmap this library reads" : refusal.c_str());
    else if (loaded.isPartial)
        std::fprintf(stderr,
            "kipconvert: %s: the bitmap is cut short: the pixels it lacks are written as zero\n", path);
    return loaded;
}

// Picture formats an output name may ask for that this library does not write: a name ending in
// one of these would get the raw format's bytes under a name that promises another.
constexpr const char* kUnwrittenExtensions[]
    = { "png", "gif", "tif", "tiff", "webp", "ccf", "pam", "pfm", "tga", "ico", "xpm", "xbm", "svg", "jp2",
          "j2k", "jxl", "heic", "heif", "avif", "psd", "pcx", "exr", "hdr", "jb2", "jbig2" };

// The extension of `name` (after its compression suffix, in lower case) when it names a picture
// format that is not written; empty otherwise.
std::string unwrittenExtension(std::string name)
{
    for (const char* suffix : { ".gz", ".z", ".Z" }) {
        const std::size_t length = std::strlen(suffix);
        if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) {
            name.resize(name.size() - length);
            break;
        }
    }
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension;
    for (const char c : name.substr(dot + 1))
        extension.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* unwritten : kUnwrittenExtensions)
        if (extension == unwritten)
            return extension;
    return std::string();
}

Loaded load(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (!readInput(path, bytes))
        return {};
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return loadBitmap(path, bytes);
    Loaded loaded;
    loaded.image = Image(ccf_decode_memory(bytes.data(), bytes.size(), 1));
    if (loaded.image == nullptr) {
        std::fprintf(stderr, "kipconvert: %s: neither a bitmap nor a CCF picture this library reads: ", path);
        ccf_report_error(stderr);
    }
    return loaded;
}

} // namespace

int main(int argc, char** argv)
{
    platform::guardToolOutputs();
    toolargs::CommandLine arguments(kUsage, {});
    arguments.acceptOutputStreamName();
    if (const std::optional<int> done = arguments.read(argc, argv))
        return *done;
    const std::vector<std::string>& paths = arguments.operands();
    if (paths.size() != 2)
        return arguments.refuse();
    if (const std::string extension = unwrittenExtension(paths[1]); !extension.empty())
        return arguments.refuse(paths[1] + ": ." + extension
            + " names a picture format kipconvert does not write (it writes .pbm, .pgm, .ppm, .pnm, .bmp, "
              ".dib, .jpg and .jpeg, and its raw format under a name without a picture extension)");
    const Loaded loaded = load(paths[0].c_str());
    if (loaded.image == nullptr)
        return Refused;
    const int code = kp_write(paths[1].c_str(), loaded.image.get(), 0);
    if (code != 0) {
        std::fprintf(stderr, "kipconvert: %s: not written (error %d)\n", paths[1].c_str(), code);
        return Refused;
    }
    return loaded.isPartial ? Partial : Done;
}
