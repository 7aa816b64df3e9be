// tools/kipconvert end to end: a CCF picture from the fixture generator and bitmaps saved by Qt go
// in; what comes out is read by Qt (or gzip) and compared with the generator's image or the
// bitmap Qt saved.
#include "tests/reader/codecs/kip/write/WriteTestSupport.h"
#include "tests/support/ccfgen/CcfImageBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace writetest;

namespace {

const QString kTool = QStringLiteral(LUMEN_KIPCONVERT);

// Samples of a loaded picture as R, G, B per pixel (grey pictures give R only).
Bytes samplesOf(const QImage& image, bool colour)
{
    Bytes samples;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            samples.push_back(static_cast<std::uint8_t>(qRed(pixel)));
            if (colour) {
                samples.push_back(static_cast<std::uint8_t>(qGreen(pixel)));
                samples.push_back(static_cast<std::uint8_t>(qBlue(pixel)));
            }
        }
    }
    return samples;
}

QStringList temporaryFiles()
{
    return QDir("/tmp").entryList({ "kpwrite*" }, QDir::Files);
}

// The picture kipconvert wrote, through standard output, gzip or the file itself.
QImage converted(const QTemporaryDir& dir, const QString& input, const QString& output)
{
    const ProgramResult run = runProgram(kTool, { input, output }, dir.path());
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    if (!output.endsWith(".gz")) {
        // Qt reads ".dib" as a bitmap without its file header; ours are whole BMP files.
        return output.startsWith('-')
            ? QImage::fromData(run.output)
            : QImage(dir.filePath(output), output.endsWith(".dib") ? "BMP" : nullptr);
    }
    QString compressed = dir.filePath(output);
    if (output.startsWith('-')) {
        compressed = dir.filePath("stdout.gz");
        writeFile(compressed.toStdString(), bytesOf(run.output));
    }
    return QImage::fromData(runProgram("gzip", { "-dc", compressed }).output);
}

TEST(KipConvertTool, CcfPicturesBecomeTheGeneratorsImage)
{
    ccfgen::CcfImagePlan plan;
    plan.frame.width = 21;
    plan.frame.height = 13;
    plan.colourMode = 1;
    plan.layers[0].type = 1;
    plan.layers[1].type = 2;
    const ccfgen::BuiltImage colour = ccfgen::buildImage(plan);
    ASSERT_TRUE(colour.colourKnown);
    plan.colourMode = 0;
    const ccfgen::BuiltImage grey = ccfgen::buildImage(plan);
    QTemporaryDir dir;
    writeFile(dir.filePath("colour.ccf").toStdString(), colour.bytes);
    writeFile(dir.filePath("grey.ccf").toStdString(), grey.bytes);

    struct Case {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        { "colour.ccf", "out.ppm" },
        { "colour.ccf", "-.ppm" },
        { "colour.ccf", "out.bmp" },
        { "grey.ccf", "out.pgm" },
        { "grey.ccf", "out.pgm.gz" },
        { "grey.ccf", "-.pgm.gz" },
    };
    const QStringList temporaryBefore = temporaryFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.output);
        const bool isColour = c.input[0] == 'c';
        const QImage image = converted(dir, c.input, c.output);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), 21);
        ASSERT_EQ(image.height(), 13);
        EXPECT_EQ(samplesOf(image, isColour), isColour ? colour.rgb.pixels : grey.grey.pixels);
    }
    // Compressing to standard output goes through a temporary file, removed afterwards.
    EXPECT_EQ(temporaryFiles(), temporaryBefore);
}

TEST(KipConvertTool, BitmapsBecomeThePixelsQtSaved)
{
    QImage rgb(10, 3, QImage::Format_RGB888);
    QImage grey(33, 2, QImage::Format_Grayscale8);
    for (QImage* image : { &rgb, &grey }) {
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x)
                image->setPixel(
                    x, y, image == &grey ? (x * 7 + y * 31) % 256 : qRgb(x * 20, y * 90, 255 - x * 3));
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(rgb.save(dir.filePath("rgb.bmp"), "BMP"));
    ASSERT_TRUE(grey.convertToFormat(QImage::Format_Indexed8).save(dir.filePath("grey.bmp"), "BMP"));

    struct Case {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        { "rgb.bmp", "out.ppm" },
        { "rgb.bmp", "out.bmp" },
        { "rgb.bmp", "-.ppm" },
        { "grey.bmp", "out.pgm" },
        { "grey.bmp", "grey.dib" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.output);
        const QImage& source = c.input[0] == 'r' ? rgb : grey;
        const bool isColour = &source == &rgb;
        const QImage image = converted(dir, c.input, c.output);
        ASSERT_EQ(image.size(), source.size());
        EXPECT_EQ(samplesOf(image, isColour), samplesOf(source, isColour));
    }
}

TEST(KipConvertTool, JpegRawAndRefusals)
{
    QImage rgb(8, 8, QImage::Format_RGB888);
    rgb.fill(qRgb(10, 200, 30));
    QTemporaryDir dir;
    ASSERT_TRUE(rgb.save(dir.filePath("in.bmp"), "BMP"));
    const QImage jpeg = converted(dir, "in.bmp", "out.jpg");
    ASSERT_EQ(jpeg.size(), rgb.size());
    EXPECT_NEAR(qGreen(jpeg.pixel(3, 3)), 200, 3);

    // "-" is the raw format on standard output: 128 bytes of header, then three planes.
    const ProgramResult raw = runProgram(kTool, { "in.bmp", "-" }, dir.path());
    ASSERT_EQ(raw.exitCode, 0);
    ASSERT_EQ(raw.output.size(), 128 + 3 * 64);
    EXPECT_EQ(raw.output[0], 'M');
    EXPECT_EQ(static_cast<std::uint8_t>(raw.output[128 + 64]), 200);

    writeFile(dir.filePath("junk").toStdString(), { 'J', 'U', 'N', 'K' });
    EXPECT_EQ(runProgram(kTool, { "junk", "out.pgm" }, dir.path()).exitCode, 1);
    EXPECT_EQ(runProgram(kTool, { "missing.bmp", "out.pgm" }, dir.path()).exitCode, 1);
    EXPECT_EQ(runProgram(kTool, { "in.bmp" }, dir.path()).exitCode, 2);
    // A bilevel picture has no JPEG form.
    QImage bilevel(9, 2, QImage::Format_Mono);
    bilevel.fill(1);
    ASSERT_TRUE(bilevel.save(dir.filePath("bilevel.bmp"), "BMP"));
    EXPECT_EQ(runProgram(kTool, { "bilevel.bmp", "bilevel.jpg" }, dir.path()).exitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("bilevel.jpg")));
}

} // namespace
