// imageseeds FOLDER
// Writes the seeds of the picture fuzzer (tlfimage): small PNG (colour and bit depth 1), JPEG
// (baseline and progressive), CCF pictures, and JPEG marker streams with fill bytes, an extended
// frame only and a frame header cut short. Each file is the picture followed by the byte that
// chooses its kind (0 PNG, 1 JPEG, 2 CCF). Exit status: 0 written, 1 a file could not be written,
// 2 bad arguments.
#include "platform/LocalFiles.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"
#include "writers/pictures/BookPictures.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

const toolargs::Usage kUsage { "imageseeds", "usage: imageseeds FOLDER\n",
    "Writes the seeds of the picture fuzzer into FOLDER: small PNG, JPEG and CCF pictures and\n"
    "JPEG marker streams, each followed by the byte that chooses its kind.\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad arguments.\n" };

QByteArray jpegMarkers(int frame, int fill, bool cut)
{
    QByteArray out("\xFF\xD8\xFF\xE0\x00\x06"
                   "ab\xFF"
                   "c",
        10);
    out += QByteArray(fill + 1, '\xFF');
    out += static_cast<char>(frame);
    out += QByteArray("\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00", 11);
    if (cut)
        out.chop(8);
    return out + QByteArray("\xFF\xD9", 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, {}, argc, argv, kUsage))
        return *done;
    if (arguments.positionalArguments().size() != 1)
        return toolargs::refuse(kUsage);
    const QString folder = arguments.positionalArguments().first();
    platform::guardToolOutputs();
    platform::makeFolders(folder);
    struct Seed {
        const char* name;
        PicturePlan plan;
        char kind;
    };
    const Seed pictures[] = {
        { "png_colour", { "png", 12, 9, 1 }, 0 },
        { "png_one_bit", { "png1", 17, 5, 2 }, 0 },
        { "jpeg_baseline", { "jpeg", 16, 8, 3 }, 1 },
        { "jpeg_progressive", { "jpeg-progressive", 9, 13, 4 }, 1 },
        { "ccf_colour", { "ccf", 20, 12, 5 }, 2 },
    };
    QString error;
    int failures = 0;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        if (!platform::replaceFileContents(folder + "/" + QString::fromLatin1(name), bytes, &error)) {
            std::fprintf(
                stderr, "imageseeds: cannot write %s\n", platform::encodeFileName(error).constData());
            ++failures;
        }
    };
    for (const Seed& seed : pictures) {
        const QByteArray bytes = makePicture(seed.plan, &error);
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "imageseeds: %s: %s\n", seed.name, qPrintable(error));
            return 1;
        }
        write(seed.name, bytes + seed.kind);
    }
    write("jpeg_fill_bytes", jpegMarkers(0xC0, 3, false) + '\x01');
    write("jpeg_extended_frame_only", jpegMarkers(0xC1, 0, false) + '\x01');
    write("jpeg_frame_cut", jpegMarkers(0xC2, 0, true) + '\x01');
    return failures ? 1 : 0;
}
