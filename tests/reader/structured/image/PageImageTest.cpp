// Decoded pictures and their transformations: Qt and CCF decoding, RGB565 packing, scaling,
// the quarter turn and recolouring.
#include "reader/codecs/kip/PlanarImage.h"
#include "reader/structured/image/ImageDecoding.h"
#include "reader/structured/image/PageImage.h"

#include "tests/reader/structured/image/TestPictures.h"
#include "writers/ccf/CcfImageBuilder.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// QBuffer reads through a pointer to `data`, so the byte array has to stay alive until the decode
// returns. The format name goes to the decoder with the bytes, which lets a test pair bytes with
// the wrong codec.
PageImagePtr decodeBytes(const Bytes& bytes, const char* format)
{
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decodeQtImage(&buffer, format);
}

// Drops the low bits of each channel without rounding: (255, 128, 64) becomes 31, 32 and 8, packed
// as 0xFC08. Channels must lie in 0..255, since nothing here masks them.
std::uint16_t rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

TEST(PageImageTest, QtDecodingFillsTheHeader)
{
    const QImage source = patternImage(23, 17);
    const PageImagePtr png = decodeBytes(pngOf(source), "PNG");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->header.width, 23);
    EXPECT_EQ(png->header.height, 17);
    EXPECT_EQ(png->header.bitsPerSample, 16);
    EXPECT_EQ(png->header.planes, 1);
    EXPECT_EQ(png->header.oneBit, 0);
    // QImage equality compares the format as well as the pixels, hence the conversion first. PNG
    // is lossless, so the match is exact.
    EXPECT_EQ(png->image.convertToFormat(QImage::Format_RGB32), source);

    const PageImagePtr mono = decodeBytes(monoPng(9, 5), "PNG");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->header.oneBit, 1);

    EXPECT_TRUE(decodeBytes(jpegOf(source, true), "JPEG"));
    const Bytes whole = pngOf(source);
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes still tell the size but hold
    // no pixel data. A readable header alone must not yield a picture.
    EXPECT_FALSE(decodeBytes(Bytes(whole.begin(), whole.begin() + 40), "PNG"));
    // The named format is binding: valid PNG bytes offered as JPEG give null, not a picture found
    // by sniffing the content.
    EXPECT_FALSE(decodeBytes(whole, "JPEG"));
}

TEST(PageImageTest, PlanarPicturesPackAsRgb565)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 2, 1, 8, 0, 3, 0, 0 };
    PlanarImage* colour = kp_create(header);
    ASSERT_TRUE(colour);
    const std::uint8_t samples[] = { 255, 8, 128, 4, 64, 250 }; // R of both, G of both, B of both
    // The planes lie one after another without padding, so pixel 0 gathers samples 0, 2 and 4
    // (255, 128, 64) and pixel 1 gathers 1, 3 and 5 (8, 4, 250).
    std::copy(std::begin(samples), std::end(samples), colour->pixels);
    const QImage packed = packPlanarImage(*colour);
    // Freed before the packed rows are read, so the QImage must own its pixels and not wrap the
    // planes.
    kp_free(colour);
    ASSERT_EQ(packed.format(), QImage::Format_RGB16);
    const auto* row = reinterpret_cast<const std::uint16_t*>(packed.constScanLine(0));
    EXPECT_EQ(row[0], rgb565(255, 128, 64));
    EXPECT_EQ(row[1], rgb565(8, 4, 250));

    const std::int32_t greyHeader[kKipHeaderWords] = { 0, 0, 1, 1, 8, 0, 1, 0, 0 };
    PlanarImage* grey = kp_create(greyHeader);
    ASSERT_TRUE(grey);
    grey->pixels[0] = 0x9C;
    const QImage one = packPlanarImage(*grey);
    kp_free(grey);
    // A single plane feeds all three channels: 0x9C becomes 19, 39 and 19, packed as 0x9CF3.
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(one.constScanLine(0))[0], rgb565(0x9C, 0x9C, 0x9C));
}

TEST(PageImageTest, CcfPicturesDecodeToTheGeneratorsImage)
{
    ccfgen::CcfImagePlan plan;
    plan.frame.width = 21;
    plan.frame.height = 13;
    plan.frame.xResolution = 3937;
    plan.colourMode = 1;
    plan.layers[0].type = 1;
    plan.layers[1].type = 1;
    const ccfgen::BuiltImage built = ccfgen::buildImage(plan);
    ASSERT_TRUE(built.colourKnown);
    const PageImagePtr image = decodeCcfBytes(built.bytes.data(), built.bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->header.width, 21);
    EXPECT_EQ(image->header.height, 13);
    // The header keeps the source's three 8-bit planes, although the decoded rows below are read
    // as 16-bit pixels.
    EXPECT_EQ(image->header.planes, 3);
    EXPECT_EQ(image->header.bitsPerSample, 8);
    EXPECT_EQ(image->header.xPelsPerMetre, 3937);
    EXPECT_EQ(image->header.oneBit, 0);
    for (int y = 0; y < 13; ++y) {
        // Rows are fetched one by one because QImage aligns them to 4 bytes: 21 pixels take 42
        // bytes, padded to 44.
        const auto* row = reinterpret_cast<const std::uint16_t*>(image->image.constScanLine(y));
        for (int x = 0; x < 21; ++x) {
            // The generator's pixels are three bytes each with no row padding, so pixel (2, 1)
            // starts at (21 + 2) * 3 = 69.
            const std::size_t at = (static_cast<std::size_t>(y) * 21 + x) * 3;
            ASSERT_EQ(
                row[x], rgb565(built.rgb.pixels[at], built.rgb.pixels[at + 1], built.rgb.pixels[at + 2]))
                << x << "," << y;
        }
    }
    // Cut short, the picture is refused rather than read past its end.
    EXPECT_FALSE(decodeCcfBytes(built.bytes.data(), built.bytes.size() / 2));
    EXPECT_FALSE(decodeCcfBytes(built.bytes.data(), 0));
}

TEST(PageImageTest, ScalingRoundsEachSide)
{
    PageImage source;
    source.header.width = 100;
    source.header.height = 50;
    source.header.oneBit = 1;
    source.image = patternImage(100, 50);
    source.magnified = true;
    // 100 * 0.333 = 33.3 gives 33 and 50 * 0.333 = 16.65 gives 17; truncation would make the
    // height 16.
    const PageImagePtr scaled = scalePageImage(source, 0.333, 0.333);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->header.width, 33);
    EXPECT_EQ(scaled->header.height, 17);
    EXPECT_EQ(scaled->image.size(), QSize(33, 17));
    EXPECT_TRUE(scaled->scaledCopy);
    EXPECT_TRUE(scaled->magnified);
    // A side past what the layout keeps is refused, not wrapped.
    EXPECT_FALSE(scalePageImage(source, 400.0, 1.0));
}

TEST(PageImageTest, QuarterTurnAnticlockwiseOnEveryDepth)
{
    const QImage::Format formats[] = { QImage::Format_ARGB32, QImage::Format_RGB16, QImage::Format_RGB32,
        QImage::Format_Indexed8, QImage::Format_Mono };
    for (QImage::Format format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        PageImage source;
        // The paired values differ (1 and 2, 3 and 2, 10 and 20), so a pair left unswapped by the
        // turn shows up.
        source.header = ImageHeader { 1, 2, 3, 2, 16, 0, 1, 10, 20, 0 };
        QImage image = patternImage(3, 2);
        if (format == QImage::Format_Mono) {
            image = QImage(3, 2, QImage::Format_Mono);
            // Index 0 is white and index 1 black, so the fill clears to white and the one black
            // pixel sits at the top right.
            image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
            image.fill(0);
            image.setPixel(2, 0, 1);
        } else if (format == QImage::Format_Indexed8) {
            image = image.convertToFormat(format, Qt::ThresholdDither);
        } else {
            image = image.convertToFormat(format);
        }
        // `image` stays as the reference for the comparison, so colours lost in converting to this
        // format don't count against the turn.
        source.image = image;
        source.magnified = true;
        const PageImagePtr turned = rotatePageImage(source);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->image.size(), QSize(2, 3));
        EXPECT_EQ(turned->header.width, 2);
        EXPECT_EQ(turned->header.height, 3);
        EXPECT_EQ(turned->header.word0, 2);
        EXPECT_EQ(turned->header.word1, 1);
        EXPECT_EQ(turned->header.xPelsPerMetre, 20);
        EXPECT_TRUE(turned->magnified);
        // Source (x, y) lands at (y, 2 - x): (0, 0) goes to (0, 2) and (2, 1) to (1, 0). `pixel`
        // resolves colour tables, so one check serves indexed and direct formats.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(turned->image.pixel(y, 2 - x), image.pixel(x, y)) << x << "," << y;
        }
        // Fixes the direction: the top right corner comes to the top left, where a clockwise turn
        // would bring the bottom left.
        EXPECT_EQ(turned->image.pixel(0, 0), image.pixel(2, 0));
    }
}

TEST(PageImageTest, RecolouringPaintsInThePageColours)
{
    const std::uint32_t text = 0x102030;
    const std::uint32_t background = 0xF0E0D0;
    struct Case {
        QRgb in;
        QRgb out;
    };
    // Grey level g weighs the background and 255 - g the text, with the division truncating. For
    // red at g = 128: (127 * 16 + 128 * 240) / 255 = 128. The result is shifted back into its
    // channel so that three can be combined.
    const auto blend = [&](int g, int shift) {
        return (((255 - g) * static_cast<int>(text >> shift & 0xFF)
                    + g * static_cast<int>(background >> shift & 0xFF))
                   / 255)
            << shift;
    };
    // The page colours carry no alpha, but `pixel` reports RGB32 as opaque, so the expected values
    // need the top byte set.
    const QRgb grey = 0xFF000000u | static_cast<QRgb>(blend(0x80, 16) | blend(0x80, 8) | blend(0x80, 0));
    const Case cases[] = {
        { qRgb(255, 255, 255), 0xFF000000u | background },
        { qRgb(0, 0, 0), 0xFF000000u | text },
        { qRgb(0x80, 0x80, 0x80), grey },
    };
    for (const Case& c : cases) {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, c.in);
        recolorImage(&image, text, background);
        EXPECT_EQ(image.pixel(0, 0), c.out) << std::hex << c.in;
    }
    QImage untouched(1, 1, QImage::Format_RGB32);
    untouched.setPixel(0, 0, qRgb(0x80, 0x80, 0x80));
    // Black on white is the identity: the blend reduces to g * 255 / 255 = g, so the grey stays as
    // it was.
    recolorImage(&untouched, 0x000000, 0xFFFFFF);
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
}

TEST(PageImageTest, TypesComeFromMimeNames)
{
    EXPECT_EQ(imageTypeOf("image/png"), kImagePng);
    EXPECT_EQ(imageTypeOf("image/jpeg"), kImageJpeg);
    EXPECT_EQ(imageTypeOf("image/x-ccf"), kImageCcf);
    // A genuine image type outside the supported set gets the same answer as a null name.
    EXPECT_EQ(imageTypeOf("image/gif"), kImageNone);
    EXPECT_EQ(imageTypeOf(nullptr), kImageNone);
}

} // namespace
