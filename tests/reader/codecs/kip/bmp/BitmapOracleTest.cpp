// BMP files against independent readers and writers: ours load in Qt's image reader and in
// ImageMagick with the same pixels, and files those two write load here with the pixels they
// report. The files are made at test time in a temporary folder.
#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/KipBitmap.h"

#include "BitmapTestFiles.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>; // 0xRRGGBB, top row first

// Collects colours through pixelOf, so bilevel, grey and three-plane images all come out in one
// form. The order is row by row from the top, the same as in qtPixels and imageMagickPixels, which
// lets the tests compare whole vectors with ==.
Pixels planarPixels(PlanarImage* image)
{
    Pixels pixels;
    for (std::int32_t y = 0; y < kp_height(image); ++y) {
        for (std::int32_t x = 0; x < kp_width(image); ++x)
            pixels.push_back(bmptest::pixelOf(image, x, y));
    }
    return pixels;
}

// QImage::pixel looks indexed pixels up in the colour table and returns 0xAARRGGBB. The mask drops
// alpha, so an opaque red 0xFFFF0000 becomes 0xFF0000 and can equal a value from pixelOf.
Pixels qtPixels(const QImage& image)
{
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
    }
    return pixels;
}

bool hasImageMagick()
{
    return !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty();
}

// True only when the program started, ended normally and returned 0. The wait has no time limit,
// and `output` is left as it was on failure.
bool runConvert(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("convert"), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    return true;
}

// The pixels ImageMagick reads from `path`, from its text enumeration ("x,y: (...)  #RRGGBB ...",
// rows in order).
Pixels imageMagickPixels(const QString& path)
{
    // A failed run returns an empty vector. The images compared with it have at least one pixel,
    // so the failure shows up as a mismatch and not as a pass.
    QByteArray text;
    if (!runConvert({ path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("txt:-") }, &text))
        return {};
    Pixels pixels;
    for (const QByteArray& line : text.split('\n')) {
        // The enumeration opens with a comment line that starts with '#', and splitting leaves an
        // empty piece after the last newline. Neither is a pixel, so both are passed over.
        const int hash = line.indexOf('#');
        if (line.startsWith('#') || hash < 0)
            continue;
        // Takes the six hex digits after '#', so "#00A000" gives 0x00A000. Digits that follow
        // them, such as an alpha pair, are left out.
        pixels.push_back(line.mid(hash + 1, 6).toUInt(nullptr, 16));
    }
    return pixels;
}

// Goes from file to packed DIB to planar image, and a null from either step gives an empty Image
// for the caller to assert on. The DIB is released on return, before the callers read the planar
// pixels.
bmptest::Image loadPlanar(const QString& path)
{
    bmptest::Dib dib(kp_LoadBitmapFile(path.toLocal8Bit().constData()));
    return bmptest::Image(dib ? kp_PackedDibToPlanar(dib.get()) : nullptr);
}

struct Form {
    const char* name;
    std::int32_t depth;
    std::int32_t planes;
};

TEST(BitmapOracle, OurFilesReadTheSameInQtAndImageMagick)
{
    if (!hasImageMagick())
        GTEST_SKIP() << "convert is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Form forms[] = { { "bilevel", 1, 1 }, { "grey", 8, 1 }, { "rgb", 8, 3 } };
    for (const Form& form : forms) {
        // BMP rows are padded to four bytes, and these widths reach different amounts of padding:
        // at 24 bits a row holds 3, 30 or 99 bytes and is stored in 4, 32 or 100. Width 33 also
        // needs a fifth byte for its last pixel at one bit each.
        for (std::int32_t width : { 1, 10, 33 }) {
            SCOPED_TRACE(std::string(form.name) + " width " + std::to_string(width));
            bmptest::Image image = bmptest::makeImage(width, 5, form.depth, form.planes);
            ASSERT_TRUE(image);
            bmptest::fillPattern(image.get(), static_cast<std::uint32_t>(width * 3 + form.planes));
            const QString path = folder.filePath(QStringLiteral("%1-%2.bmp").arg(form.name).arg(width));
            std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(kp_WriteBitmap(file, image.get()), 0);
            // The file has to be closed before Qt and convert open it by name, as buffered bytes
            // may not have reached the disk until then. The result counts too, because a failed
            // last write is reported here.
            ASSERT_EQ(std::fclose(file), 0);
            const Pixels expected = planarPixels(image.get());
            QImage qt(path);
            ASSERT_FALSE(qt.isNull());
            EXPECT_EQ(qtPixels(qt), expected);
            EXPECT_EQ(imageMagickPixels(path), expected);
        }
    }
}

// Covers the way back: Qt writes, kp_LoadBitmapFile reads. The two Indexed8 cases differ only in
// their colour tables, and the loader must tell a grey table (one plane) from a coloured one
// (three planes).
TEST(BitmapOracle, QtWrittenFilesLoadWithQtsPixels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct {
        const char* name;
        QImage::Format format;
        std::int32_t depth;
        std::int32_t planes;
    } const cases[] = {
        { "mono", QImage::Format_Mono, 1, 1 },
        { "grey", QImage::Format_Indexed8, 8, 1 },
        { "palette", QImage::Format_Indexed8, 8, 3 },
        { "rgb", QImage::Format_RGB32, 8, 3 },
    };
    for (const auto& c : cases) {
        for (int width : { 1, 10, 33 }) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
            // A new QImage has undefined pixels, so the loops below must set each one. For the
            // indexed formats the colour table comes first, since setPixel rejects an index that
            // the table lacks.
            QImage source(width, 4, c.format);
            if (c.format == QImage::Format_Mono) {
                source.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
            } else if (c.format == QImage::Format_Indexed8) {
                QVector<QRgb> table;
                // The grey table maps i to (i, i, i). The coloured one gives three different
                // ramps, so swapped channels would show: entry 10 is (10, 245, 70).
                for (int i = 0; i < 256; ++i)
                    table.push_back(c.planes == 1 ? qRgb(i, i, i) : qRgb(i, 255 - i, (i * 7) & 255));
                source.setColorTable(table);
            }
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Stays within 0 to 255, so it is also a valid index into the 256-entry table.
                    // At x = 1, y = 1 it is 37 + 101 + 13 = 151, which the RGB case turns into
                    // (151, 197, 104).
                    const int value = (x * 37 + y * 101 + 13) & 255;
                    // setPixel takes a colour for RGB32 but a table index for the indexed formats.
                    // Mono has two entries, so only the lowest bit is used there.
                    if (c.format == QImage::Format_RGB32)
                        source.setPixel(x, y, qRgb(value, (value * 3) & 255, 255 - value));
                    else
                        source.setPixel(x, y, c.format == QImage::Format_Mono ? value & 1 : value);
                }
            }
            const QString path = folder.filePath(QStringLiteral("%1-%2.bmp").arg(c.name).arg(width));
            ASSERT_TRUE(source.save(path, "BMP"));
            bmptest::Image ours = loadPlanar(path);
            ASSERT_TRUE(ours);
            EXPECT_EQ(kp_depth(ours.get()), c.depth);
            EXPECT_EQ(kp_planes(ours.get()), c.planes);
            // The expected pixels come from Qt reading its own file back, not from `source`, so
            // both readers are judged on the same bytes.
            EXPECT_EQ(planarPixels(ours.get()), qtPixels(QImage(path)));
        }
    }
}

// A picture of six colours in horizontal runs, so that run-length coding has something to do.
void writeSource(const QString& path, int width, int height)
{
    // Runs are four pixels long and each row starts one colour further on: x = 5, y = 1 picks
    // entry 1 + 1 = 2, 0x102030. Ten by five pixels already use all six colours, too many for one
    // bit per pixel but within the sixteen of four bits.
    const std::uint32_t colours[] = { 0xFF0000, 0x00A000, 0x102030, 0xFFFFFF, 0x000000, 0xC0C0C0 };
    QByteArray bytes = QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = colours[(x / 4 + y) % 6];
            // P6 data is three bytes per pixel in the order red, green, blue. Each cast keeps the
            // low eight bits of the shifted value.
            bytes.append(static_cast<char>(colour >> 16))
                .append(static_cast<char>(colour >> 8))
                .append(static_cast<char>(colour));
        }
    }
    // A failed ASSERT here leaves only this helper. The caller carries on and stops at its own
    // next check. The file closes on return, so convert finds it complete.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(BitmapOracle, ImageMagickWrittenFilesLoadWithItsPixels)
{
    if (!hasImageMagick())
        GTEST_SKIP() << "convert is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct {
        const char* name;
        QStringList options;
        std::uint16_t bitCount;
        std::uint32_t compression;
    } const cases[] = {
        { "rgb", {}, 24, 0 },
        { "rle8", { "-type", "Palette", "-compress", "RLE" }, 8, 1 },
        { "palette", { "-type", "Palette" }, 4, 0 },
        { "grey", { "-colorspace", "Gray", "-type", "Palette" }, 4, 0 },
        { "bilevel", { "-type", "Bilevel" }, 1, 0 },
    };
    // The bit count and compression listed with each case are what convert is expected to write.
    // They are checked before loading, so that a convert which picks another form fails the test
    // instead of quietly covering less.
    for (const auto& c : cases) {
        for (int width : { 10, 33 }) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
            const QString source = folder.filePath(QStringLiteral("source-%1.ppm").arg(width));
            writeSource(source, width, 5);
            const QString path = folder.filePath(QStringLiteral("%1-%2.bmp").arg(c.name).arg(width));
            // The options stand after the input, so they act on the picture already read. The
            // "BMP3:" prefix chooses the version 3 writer whatever the file's extension.
            ASSERT_TRUE(runConvert(QStringList { source } + c.options + QStringList { "BMP3:" + path }));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // 14 bytes of file header and 40 of info header make 54, so the header reads below
            // stay inside the buffer.
            ASSERT_GE(bytes.size(), 54);
            // Steps over the file header, because the kDib offsets count from the start of the
            // info header.
            const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 14;
            ASSERT_EQ(readLe16(header + kDibBitCount), c.bitCount) << "the case tests another form";
            ASSERT_EQ(readLe32(header + kDibCompression), c.compression) << "the case tests another form";
            bmptest::Image ours = loadPlanar(path);
            ASSERT_TRUE(ours);
            EXPECT_EQ(planarPixels(ours.get()), imageMagickPixels(path));
        }
    }
}

// ImageMagick's 16-bit files of both layouts mark bit fields but leave out the three mask words
// (the pixels start right after the header), so the two layouts cannot be told apart: both are
// refused by name, never shown in the colours of the other layout.
TEST(BitmapOracle, ImageMagickSixteenBitFilesWithoutMasksAreRefused)
{
    if (!hasImageMagick())
        GTEST_SKIP() << "convert is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("source.ppm"));
    writeSource(source, 10, 3);
    for (const char* subtype : { "RGB555", "RGB565" }) {
        SCOPED_TRACE(subtype);
        const QString path = folder.filePath(QStringLiteral("%1.bmp").arg(QLatin1String(subtype)));
        ASSERT_TRUE(runConvert({ source, "-define",
            QStringLiteral("bmp:subtype=%1").arg(QLatin1String(subtype)), "BMP3:" + path }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 54);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        ASSERT_EQ(readLe16(data + 14 + kDibBitCount), 16) << "the case tests another form";
        ASSERT_EQ(readLe32(data + 14 + kDibCompression), 3u) << "the case tests another form";
        // Byte 10 of the file holds the pixel offset. Three mask words after the header would move
        // the pixels to 54 + 12 = 66, so 54 proves that they are absent.
        ASSERT_EQ(readLe32(data + 10), 54u) << "the case tests another form";
        std::string refusal;
        bmptest::Image ours(
            kp_LoadBitmapPlanar(data, static_cast<std::size_t>(bytes.size()), nullptr, &refusal));
        EXPECT_FALSE(ours);
        // Checks the reason as well as the refusal, so a load that fails for some other cause does
        // not pass.
        EXPECT_NE(refusal.find("without its three mask words"), std::string::npos) << refusal;
    }
}

} // namespace
