// tools/kipconvert end to end: a CCF picture from the fixture generator and bitmaps saved by Qt go
// in, from files or standard input; what comes out is read by Qt (or gzip, or compress) and
// compared with the generator's image or the bitmap Qt saved. No run touches another file, and a
// bitmap larger than its file can hold is refused.
#include "tests/reader/codecs/kip/write/WriteTestSupport.h"
#include "writers/ccf/CcfImageBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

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
    // Compressing to standard output needs no temporary file.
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

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// kipconvert with standard input fed from `input` (a file to redirect, or bytes to pipe).
ToolRun runWithInput(const QTemporaryDir& dir, const QStringList& arguments, const QString& inputFile,
    const QByteArray& inputBytes = {})
{
    QProcess process;
    process.setWorkingDirectory(dir.path());
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(kTool, arguments);
    ToolRun run;
    if (!process.waitForStarted())
        return run;
    if (inputFile.isEmpty()) {
        process.write(inputBytes);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(-1))
        return run;
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

std::set<QString> filesIn(const QTemporaryDir& dir)
{
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::set<QString>(names.begin(), names.end());
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A compressed output name leaves the plain file of the same stem alone (it may be the user's),
// and the compressed file decodes to the plain conversion.
TEST(KipConvertTool, CompressedOutputsTouchNoOtherFile)
{
    QImage rgb(40, 30, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            rgb.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(rgb.save(dir.filePath("in.bmp"), "BMP"));
    ASSERT_EQ(runProgram(kTool, { "in.bmp", "reference.ppm" }, dir.path()).exitCode, 0);
    const QByteArray reference = contentsOf(dir.filePath("reference.ppm"));
    struct Case {
        const char* output;
        const char* sibling; // the user's file beside it
        const char* decoder;
    };
    const Case cases[] = {
        { "keep.ppm.gz", "keep.ppm", "gzip" },
        { "k2.ppm.Z", "k2.ppm", "compress" },
        { "k3.ppm.z", "k3.ppm", "gzip" },
    };
    std::set<QString> expected = { "in.bmp", "reference.ppm" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const QByteArray userBytes = QByteArray("the user's own ") + c.sibling;
        QFile sibling(dir.filePath(c.sibling));
        ASSERT_TRUE(sibling.open(QIODevice::WriteOnly));
        sibling.write(userBytes);
        sibling.close();
        // Twice: the second run replaces the output it made.
        for (int run = 0; run < 2; ++run)
            ASSERT_EQ(runProgram(kTool, { "in.bmp", c.output }, dir.path()).exitCode, 0);
        expected.insert({ c.output, c.sibling });
        EXPECT_EQ(filesIn(dir), expected);
        EXPECT_EQ(contentsOf(dir.filePath(c.sibling)), userBytes);
        const ProgramResult decoded = runProgram(c.decoder, { "-dc", dir.filePath(c.output) });
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_TRUE(decoded.output == reference);
    }
}

// Standard input ("-") as a pipe or a redirected file gives what the file gives; a device, an
// empty input and a bitmap larger than its bytes can hold are refused, and nothing is written.
TEST(KipConvertTool, StandardInputAndImpossibleBitmaps)
{
    QImage grey(33, 9, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixel(x, y, (x * 7 + y * 31) % 256);
    }
    QTemporaryDir dir;
    const QString in = dir.filePath("in.bmp");
    ASSERT_TRUE(grey.convertToFormat(QImage::Format_Indexed8).save(in, "BMP"));
    ASSERT_EQ(runProgram(kTool, { "in.bmp", "reference.pgm" }, dir.path()).exitCode, 0);
    const QByteArray reference = contentsOf(dir.filePath("reference.pgm"));
    ASSERT_FALSE(reference.isEmpty());

    const ToolRun piped = runWithInput(dir, { "-", "-.pgm" }, {}, contentsOf(in));
    EXPECT_EQ(piped.exitCode, 0) << piped.errors.toStdString();
    EXPECT_TRUE(piped.output == reference);
    const ToolRun redirected = runWithInput(dir, { "-", "redirected.pgm" }, in);
    EXPECT_EQ(redirected.exitCode, 0) << redirected.errors.toStdString();
    EXPECT_TRUE(contentsOf(dir.filePath("redirected.pgm")) == reference);

    // 126 bytes whose headers claim 20999 x 4099 pixels at 24 bits: 258 MB of rows.
    QByteArray impossible = contentsOf(in).left(54);
    const auto putLe32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            impossible[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    putLe32(10, 54);
    putLe32(18, 20999);
    putLe32(22, 4099);
    impossible[28] = 24;
    impossible[29] = 0;
    putLe32(46, 0);
    impossible.append(72, char(0x55));
    ASSERT_EQ(impossible.size(), 126);
    QFile file(dir.filePath("impossible.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(impossible);
    file.close();

    struct Refusal {
        QStringList arguments;
        QString inputFile;
        QByteArray inputBytes;
        const char* message;
    };
    const Refusal refusals[] = {
        { { "impossible.bmp", "impossible.ppm" }, {}, {},
            "needs 258236997 bytes of pixels, but the file holds 72" },
        { { "-", "impossible.ppm" }, {}, impossible,
            "needs 258236997 bytes of pixels, but the file holds 72" },
        { { "-", "zero.ppm" }, "/dev/zero", {}, "standard input is a character device" },
        { { "-", "empty.ppm" }, {}, {}, "standard input is empty" },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        const ToolRun run = runWithInput(dir, r.arguments, r.inputFile, r.inputBytes);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(r.message))) << run.errors.toStdString();
    }
    EXPECT_EQ(
        filesIn(dir), (std::set<QString> { "in.bmp", "reference.pgm", "redirected.pgm", "impossible.bmp" }));
}

} // namespace
