// Shared by the image-writer tests: planar images of random samples (made by the library, or by
// hand where a header must say what the library would refuse), files read whole, and outside
// programs run with their standard output captured.
#pragma once

#include "reader/codecs/kip/PlanarImage.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace writetest {

using Bytes = std::vector<std::uint8_t>;

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

inline ImagePtr randomImage(int width, int height, int depth, int planes, unsigned seed = 1)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, planes, 0, 0 };
    ImagePtr image(kp_create(header));
    if (image != nullptr) {
        std::mt19937 random(seed);
        const std::uint64_t bytes = kp_buffer_bytes(header);
        for (std::uint64_t i = 0; i < bytes; ++i)
            image->pixels[i] = static_cast<std::uint8_t>(random());
    }
    return image;
}

// An image whose header says what it likes over a buffer of 64 bytes: a writer that reads past
// the buffer shows under the address sanitizer.
struct HandMadeImage {
    Bytes buffer = Bytes(64, 0x55);
    PlanarImage image;
    HandMadeImage(int width, int height, int depth, int planes)
    {
        const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, planes, 0, 0 };
        std::copy(header, header + kKipHeaderWords, image.header);
        image.pixels = buffer.data();
    }
};

// The sample of plane `plane` at (x, y): a byte for depth 8, 0 or 1 for depth 1 (1 is white).
inline int sampleAt(const PlanarImage* image, int plane, int x, int y)
{
    const auto width = static_cast<std::size_t>(kp_width(image));
    const auto height = static_cast<std::size_t>(kp_height(image));
    if (kp_depth(image) == 1) {
        const std::size_t stride = (width + 7) / 8;
        return (image->pixels[y * stride + x / 8] >> (x % 8)) & 1;
    }
    return image->pixels[plane * width * height + y * width + x];
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ProgramResult {
    int exitCode = -1;
    QByteArray output;
};

inline ProgramResult runProgram(
    const QString& program, const QStringList& arguments, const QString& directory = {})
{
    QProcess process;
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    ProgramResult result;
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return result;
    result.output = process.readAllStandardOutput();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

inline Bytes bytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

} // namespace writetest
