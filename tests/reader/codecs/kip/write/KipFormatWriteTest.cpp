// The files kp_write makes, read back by independent readers: PNM and JPEG files through Qt's
// image readers, JPEG files against what libjpeg itself writes from the same rows, raw files
// field by field.
#include "reader/codecs/kip/KipResolution.h"
#include "reader/codecs/kip/write/KipJpegWriter.h"
#include "reader/codecs/kip/KipMaskBits.h"
#include "reader/codecs/kip/write/KipWrite.h"
#include "tests/reader/codecs/kip/write/WriteTestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

using namespace writetest;

namespace {

std::string pathIn(const QTemporaryDir& dir, const std::string& name)
{
    return dir.path().toStdString() + "/" + name;
}

// The reference: libjpeg's own output for the same rows, defaults and density in dots per inch.
Bytes libjpegReference(const PlanarImage* image, int xDpi, int yDpi)
{
    // The set-up calls below depend on their order: the error handler is in place before the
    // create call, which can already report through it, and the colour space is set before the
    // defaults, which are derived from it. With the standard handler a libjpeg error ends the
    // whole test program rather than failing one case.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes libjpeg allocate the output itself and grow it as needed, so
    // this function has to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const int width = kp_width(image);
    const int planes = kp_planes(image);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(kp_height(image));
    cinfo.input_components = planes;
    cinfo.in_color_space = planes == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Set after jpeg_set_defaults, which would put its own density values back. Unit 1 means dots
    // per inch.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(xDpi);
    cinfo.Y_density = static_cast<UINT16>(yDpi);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg takes interleaved samples while the image keeps whole planes, so each row is woven
    // together here: with 3 planes, plane 1 of pixel 2 goes to row[2 * 3 + 1], which is row[7].
    Bytes row(static_cast<std::size_t>(width) * planes);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < planes; ++c)
                row[static_cast<std::size_t>(x) * planes + c]
                    = static_cast<std::uint8_t>(sampleAt(image, c, x, y));
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so both are read only
    // after this call. Destroying the compressor does not release the buffer.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(KipWriteFormats, PnmFilesLoadInQtEqualToThePlanes)
{
    struct Case {
        const char* name;
        int width, height, depth, planes;
        QImage::Format format;
    };
    // Widths 10 and 33 are no multiple of 8, so the last byte of a bilevel row is only partly
    // used: 33 pixels take 5 bytes, with one pixel in the fifth. "b.PBM" also needs the suffix to
    // be matched whatever its case.
    const Case cases[] = {
        { "a.pbm", 10, 3, 1, 1, QImage::Format_Mono },
        { "b.PBM", 33, 2, 1, 1, QImage::Format_Mono },
        { "c.pgm", 5, 4, 8, 1, QImage::Format_Grayscale8 },
        { "d.ppm", 3, 2, 8, 3, QImage::Format_RGB32 },
        { "e.pnm", 17, 5, 8, 3, QImage::Format_RGB32 },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = randomImage(c.width, c.height, c.depth, c.planes, 7);
        const std::string path = pathIn(dir, c.name);
        ASSERT_EQ(kp_write(path.c_str(), image.get(), 0), 0);
        const QImage loaded(QString::fromStdString(path));
        ASSERT_FALSE(loaded.isNull());
        ASSERT_EQ(loaded.width(), c.width);
        ASSERT_EQ(loaded.height(), c.height);
        EXPECT_EQ(loaded.format(), c.format);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const QRgb pixel = loaded.pixel(x, y);
                if (c.depth == 1) {
                    // Compares whiteness rather than a channel value, since a bilevel sample is 0
                    // or 1 while Qt gives a full colour.
                    ASSERT_EQ(pixel == qRgb(255, 255, 255), sampleAt(image.get(), 0, x, y) == 1)
                        << x << "," << y;
                    continue;
                }
                // With one plane, last is 0 and all three channels are compared with plane 0; with
                // three planes, red, green and blue are compared with planes 0, 1 and 2.
                const int last = c.planes - 1;
                ASSERT_EQ(qRed(pixel), sampleAt(image.get(), 0, x, y)) << x << "," << y;
                ASSERT_EQ(qGreen(pixel), sampleAt(image.get(), last > 0 ? 1 : 0, x, y));
                ASSERT_EQ(qBlue(pixel), sampleAt(image.get(), last, x, y));
            }
        }
    }
}

TEST(KipWriteFormats, PnmHeaderAndBitmapBytes)
{
    // Bilevel memory keeps the first pixel in bit 0 with 1 for white: 0x01 is a white pixel then
    // seven black ones, which a bitmap row spells 0x7F.
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 8, 1, 1, 0, 1, 2835, 11811 };
    ImagePtr image(kp_create(header));
    ASSERT_NE(image, nullptr);
    image->pixels[0] = 0x01;
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "one.pbm");
    ASSERT_EQ(kp_write(path.c_str(), image.get(), 0), 0);
    // The two resolutions come from the last two header words, in pixels per metre. For the pixel
    // byte, reversing the bit order turns 0x01 into 0x80, and inverting it, as 1 is black in a
    // bitmap file, gives 0x7F.
    const std::string text = "P4\n# This file is created by Kip Library.\n# XPelsPerMeter: 2835\n"
                             "# YPelsPerMeter: 11811\n8 1\n\x7F";
    EXPECT_EQ(readFile(path), Bytes(text.begin(), text.end()));
}

TEST(KipWriteFormats, RawFileIsTheHeaderThenTheBuffer)
{
    const ImagePtr image = randomImage(512, 432, 8, 1, 3);
    ASSERT_NE(image, nullptr);
    image->header[kKipWord0] = 0x10203; // only the low 16 bits are kept
    image->header[kKipWord1] = 7;
    image->header[kKipXResolution] = 2835;
    image->header[kKipYResolution] = 0x01020304;
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "picture.raw");
    ASSERT_EQ(kp_write(path.c_str(), image.get(), 0), 0);
    const Bytes file = readFile(path);
    // A header of 128 bytes, then 512 * 432 = 221184 samples of one byte each.
    ASSERT_EQ(file.size(), 128u + 221184u);
    // After the 'M' come seven 16-bit words and two 32-bit resolutions, low byte first, 1 + 14 + 8
    // = 23 bytes in all. Width 512 is 0x0200, stored as 00 02; height 432 is 0x01B0, stored as B0
    // 01; 2835 is 0x0B13, stored as 13 0B 00 00.
    const Bytes head = { 'M', 0x03, 0x02, 7, 0, 0x00, 0x02, 0xB0, 0x01, 8, 0, 0, 0, 1, 0, 0x13, 0x0B, 0, 0,
        0x04, 0x03, 0x02, 0x01 };
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 23), head);
    EXPECT_EQ(Bytes(file.begin() + 23, file.begin() + 128), Bytes(105, 0));
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), Bytes(image->pixels, image->pixels + 221184));
}

TEST(KipWriteFormats, JpegIsWhatLibjpegWritesFromTheSameRows)
{
    struct Case {
        const char* name;
        int width, height, planes, dpi;
    };
    const Case cases[] = {
        { "grey.jpg", 17, 9, 1, 72 }, { "colour.JPEG", 16, 16, 3, 300 }, { "dot.jpg", 1, 1, 3, 0 },
        { "wide.jpeg", 300, 40, 3, 72 }, // more than one 4096-byte block
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = randomImage(c.width, c.height, 8, c.planes, 11);
        kp_setXDensity(image.get(), c.dpi);
        kp_setYDensity(image.get(), c.dpi);
        const std::string path = pathIn(dir, c.name);
        ASSERT_EQ(kp_write(path.c_str(), image.get(), 0), 0);
        const Bytes file = readFile(path);
        // Byte equality holds only if the writer uses libjpeg's default settings and the same
        // density; another quality or sampling would change the bytes.
        EXPECT_EQ(file, libjpegReference(image.get(), c.dpi, c.dpi));
        const QImage loaded(QString::fromStdString(path), "JPEG");
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.width(), c.width);
        EXPECT_EQ(loaded.height(), c.height);
        EXPECT_EQ(loaded.isGrayscale(), c.planes == 1);
        // The JFIF header: density unit 1 (dots per inch) at offset 13, X and Y densities after.
        ASSERT_GT(file.size(), 18u);
        EXPECT_EQ(file[13], 1);
        // The densities are stored high byte first: 300 is 0x012C, bytes 01 and 2C.
        EXPECT_EQ(file[14] << 8 | file[15], c.dpi);
        EXPECT_EQ(file[16] << 8 | file[17], c.dpi);
    }
}

TEST(KipWriteFormats, ResolutionConversions)
{
    struct Case {
        std::int32_t dpi, ppm, dpiBack;
    };
    // Both directions round to nearest: 72 / 0.0254 is 2834.6, giving 2835, and 11811 * 0.0254 is
    // 299.9994, which truncation would turn into 299.
    const Case cases[] = { { 72, 2835, 72 }, { 300, 11811, 300 }, { 0, 0, 0 }, { 96, 3780, 96 } };
    for (const Case& c : cases) {
        EXPECT_EQ(kp_dpiToPpm(c.dpi), c.ppm) << c.dpi;
        EXPECT_EQ(kp_ppmToDpi(c.ppm), c.dpiBack) << c.ppm;
        PlanarImage image;
        // X goes in through the setter in dots per inch and Y straight into the header in pixels
        // per metre, so both must read back alike.
        kp_setXDensity(&image, c.dpi);
        image.header[kKipYResolution] = c.ppm;
        EXPECT_EQ(kp_xDpi(&image), c.dpiBack);
        EXPECT_EQ(kp_yDpi(&image), c.dpiBack);
    }
}

TEST(KipWriteFormats, JpegWriterRefusesBeforeAnyOutput)
{
    struct Case {
        int width, height, depth, planes, code;
    };
    // Called directly, the writer answers a wrong depth with 18, whereas kp_write gives 16 for the
    // same bilevel picture.
    const Case cases[] = {
        { 4, 4, 1, 1, 18 }, { 0, 4, 8, 1, 11 }, { 4, 0, 8, 1, 12 }, { 4, 4, 8, 2, 14 },
        { 4, 4, 16, 3, 18 }, // depth first
    };
    for (const Case& c : cases) {
        HandMadeImage hand(c.width, c.height, c.depth, c.planes);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kp_writeJpeg(file, &hand.image), c.code);
        // The position counts bytes still held in the stream's buffer too, so 0 means nothing was
        // even queued.
        EXPECT_EQ(std::ftell(file), 0);
        std::fclose(file);
    }
}

TEST(KipWriteFormats, ResetHeaderGivesTheDefault)
{
    // Filled with 9, a value absent from the default, so a word left unset shows up.
    std::int32_t header[kKipHeaderWords] = { 9, 9, 9, 9, 9, 9, 9, 9, 9 };
    kp_resetHeader(header);
    const std::int32_t expected[kKipHeaderWords] = { 0, 0, 512, 432, 8, 0, 1, 0, 0 };
    EXPECT_TRUE(std::equal(header, header + kKipHeaderWords, expected));
    // A null header must be accepted; the only check is that the call returns.
    kp_resetHeader(nullptr);
}

TEST(KipWriteFormats, MaskBitCounts)
{
    struct Case {
        std::uint32_t mask;
        int count, lowest;
    };
    // An empty mask has no lowest bit, hence -1. 0x7C00 covers bits 10 to 14, so count 5 and
    // lowest 10. The last two masks reach bit 31, where signed arithmetic could go wrong.
    const Case cases[] = { { 0, 0, -1 }, { 0x7C00, 5, 10 }, { 0x001F, 5, 0 }, { 0xFF0000, 8, 16 },
        { 0x80000000u, 1, 31 }, { 0xFFFFFFFFu, 32, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(bitCount32(c.mask), c.count) << c.mask;
        EXPECT_EQ(lowestBit32(c.mask), c.lowest) << c.mask;
    }
}

} // namespace
