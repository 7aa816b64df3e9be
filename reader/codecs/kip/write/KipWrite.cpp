// kp_write: the name decides the format and the compression, every refusal comes before the
// output is opened, and every write, flush and close is checked. The file is compressed as it is
// written and replaces its target only when whole (platform/outputfile): no other file is made,
// compressed or removed.
#include "reader/codecs/kip/write/KipWrite.h"

#include "platform/outputfile/OutputFile.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"
#include "reader/codecs/kip/write/KipCompressedStream.h"
#include "reader/codecs/kip/write/KipJpegWriter.h"
#include "reader/codecs/kip/write/KipPnmWriter.h"
#include "reader/codecs/kip/write/KipRawWriter.h"
#include "reader/codecs/kip/write/KipWriteErrors.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

namespace {

struct Target {
    std::string path; // the file written, as named
    std::string file; // the name without its compression suffix: its extension gives the format
    int format = kKipFormatRaw;
    int compression = kKipCompressNone;
    bool toStandardOutput = false;
};

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The format of an extension (the text after the last dot, any case), or 0 for none known.
int formatOfExtension(const std::string& extension)
{
    std::string lower;
    for (const char c : extension)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "pbm" || lower == "pgm" || lower == "ppm" || lower == "pnm")
        return kKipFormatPnm;
    if (lower == "bmp" || lower == "dib")
        return kKipFormatBmp;
    if (lower == "jpg" || lower == "jpeg")
        return kKipFormatJpeg;
    return 0;
}

Target targetOf(const char* fileName)
{
    Target target;
    target.path = fileName;
    target.file = fileName;
    if (target.file.size() >= 3 && endsWith(target.file, ".Z")) {
        target.compression = kKipCompressZ;
        target.file.resize(target.file.size() - 2);
    } else if (endsWith(target.file, ".z")) {
        target.compression = kKipCompressGzip;
        target.file.resize(target.file.size() - 2);
    } else if (target.file.size() >= 4 && endsWith(target.file, ".gz")) {
        target.compression = kKipCompressGzip;
        target.file.resize(target.file.size() - 3);
    }
    const std::size_t dot = target.file.rfind('.');
    const std::size_t slash = target.file.rfind('/');
    int format = 0;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        format = formatOfExtension(target.file.substr(dot + 1));
    target.format = format == 0 ? kKipFormatRaw : format;
    target.toStandardOutput = target.file == "-" || (format != 0 && dot == 1 && target.file[0] == '-');
    return target;
}

int bitmapRefusal(const PlanarImage* image)
{
    const std::int32_t depth = kp_depth(image);
    const std::int32_t planes = kp_planes(image);
    if (!(depth == 1 && planes == 1) && !(depth == 8 && (planes == 1 || planes == 3)))
        return kKipWriteBadPixelSize;
    // The raw checks also hold: sides within 1..65535, a buffer the library accepts.
    return kp_rawRefusal(image);
}

int refusal(int format, const PlanarImage* image)
{
    if (image == nullptr)
        return kKipWriteBadPixelSize;
    switch (format) {
    case kKipFormatPnm:
        return kp_pnmRefusal(image);
    case kKipFormatBmp:
        return bitmapRefusal(image);
    case kKipFormatJpeg:
        return kp_depth(image) != 8 ? kKipWriteBadPixelSize : kp_jpegRefusal(image);
    default:
        return kp_rawRefusal(image);
    }
}

void reportRefusal(int code, const PlanarImage* image)
{
    if (code == kKipWriteBadPixelSize) {
        std::fputs("Error: not supported pixelsize.\n", stderr);
        return;
    }
    std::fprintf(stderr, "Error: %d x %d image of %d planes is not supported in function \"kp_write\".\n",
        kp_width(image), kp_height(image), kp_planes(image));
}

int writeFormat(std::FILE* stream, int format, const PlanarImage* image)
{
    switch (format) {
    case kKipFormatPnm:
        return kp_writePnm(stream, image);
    case kKipFormatBmp:
        return kp_WriteBitmap(stream, image);
    case kKipFormatJpeg:
        return kp_writeJpeg(stream, image);
    default:
        return kp_writeRaw(stream, image);
    }
}

// Asks on the terminal whether to overwrite; an answer starting with 'y' or 'Y' says yes, one
// starting with 'n' or 'N' no, the end of the input no.
bool userAllowsOverwrite(const std::string& file)
{
    std::fprintf(stderr, "%s: file exists. overwrite ? (y/n) ", file.c_str());
    char answer[256];
    while (std::fgets(answer, sizeof answer, stdin) != nullptr) {
        if (answer[0] == 'y' || answer[0] == 'Y')
            return true;
        if (answer[0] == 'n' || answer[0] == 'N')
            return false;
    }
    return false;
}

// 0 when the file may be written; 4 (or the end of the process in overwrite mode 1) when not.
int overwriteCheck(const std::string& file)
{
    const int mode = kp_overwrite_mode();
    if (mode == 0 || access(file.c_str(), F_OK) != 0)
        return 0;
    if (mode == 1) {
        std::fprintf(stderr, "Error: %s: file exists in function \"kp_write\".\n", file.c_str());
        std::exit(1);
    }
    return userAllowsOverwrite(file) ? 0 : kKipWriteFileExists;
}

// Writes the format to `destination`, through the compressor when the name asks for one.
int writeCompressed(std::FILE* destination, const Target& target, const PlanarImage* image)
{
    if (target.compression == kKipCompressNone)
        return writeFormat(destination, target.format, image);
    std::FILE* stream = kp_openCompressedStream(destination, target.compression);
    if (stream == nullptr) {
        std::fputs("Error: the compressor cannot start in function \"kp_write\".\n", stderr);
        return kKipWriteCompressFailed;
    }
    int code = writeFormat(stream, target.format, image);
    // The close writes the end of the compressed data.
    if (std::fclose(stream) != 0 && code == 0)
        code = kKipWriteFailed;
    return code;
}

void reportWriteFailure(const std::string& name, int error)
{
    std::fprintf(stderr, "Error: %s: write error in function \"kp_write\": %s.\n", name.c_str(),
        std::strerror(error != 0 ? error : EIO));
}

int writeTarget(const Target& target, const PlanarImage* image)
{
    if (target.toStandardOutput) {
        int code = writeCompressed(stdout, target, image);
        if (std::fflush(stdout) != 0 && code == 0)
            code = kKipWriteFailed;
        if (code == kKipWriteFailed)
            reportWriteFailure("-", errno);
        return code;
    }
    const int refused = overwriteCheck(target.path);
    if (refused != 0)
        return refused;
    platform::OutputFile output(target.path.c_str());
    std::FILE* stream = output.stream();
    if (stream == nullptr) {
        std::fprintf(stderr, "Error: %s\n", output.message().c_str());
        return kKipWriteOpenFailed;
    }
    int code = writeCompressed(stream, target, image);
    int error = errno;
    if (code == 0 && !output.commit()) {
        code = kKipWriteFailed;
        error = output.error();
    }
    if (code == kKipWriteFailed)
        reportWriteFailure(target.path, error);
    return code;
}

int writeImage(const char* fileName, const PlanarImage* image)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        std::fputs("Error: filename error in function \"kp_write\".\n", stderr);
        return kKipWriteOpenFailed;
    }
    try {
        const Target target = targetOf(fileName);
        const int refused = refusal(target.format, image);
        if (refused != 0) {
            reportRefusal(refused, image);
            return refused;
        }
        return writeTarget(target, image);
    } catch (const std::bad_alloc&) {
        std::fputs("Error: cannot alloc memory in kp_write().\n", stderr);
        return kKipWriteNoMemory;
    }
}

} // namespace

int& kp_overwrite_mode() noexcept
{
    thread_local int mode = 0;
    return mode;
}

int kp_write(const char* fileName, PlanarImage* image, int /*jpegParameter*/) noexcept
{
    const int code = writeImage(fileName, image);
    if (code != 0) {
        kp_error_state().code = code;
        if (kp_error_state().mode == 2)
            std::exit(1);
    }
    return code;
}

void kp_resetHeader(std::int32_t* header) noexcept
{
    if (header == nullptr)
        return;
    const std::int32_t defaults[kKipHeaderWords] = { 0, 0, 512, 432, 8, 0, 1, 0, 0 };
    std::memcpy(header, defaults, sizeof defaults);
}
