// The book entry device: pictures decoded by Qt's image reader straight out of a container entry,
// its reads at the end of an entry and on a failing container.
#include "reader/engine/records/BookEntryDevice.h"

#include "tests/support/engine/GuiApplicationEnvironment.h"
#include "tests/support/reader/FakeStructuredBook.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Qt's image plug-ins need the application object; the engine tests of this program find it made.
::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("engine_records_engine_test"));

// A picture with a gradient and a red square, saved by Qt in `format`.
std::vector<std::uint8_t> savedPicture(const char* format, QImage& picture)
{
    picture = QImage(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 10, 128));
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format, 95));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class BookEntryDeviceTest : public ::testing::Test {
protected:
    FakeStructuredBook book;
};

TEST_F(BookEntryDeviceTest, PngAndJpegDecodeStraightFromTheEntry)
{
    struct Case {
        const char* format;
        const char* entry;
        double tolerance; // mean difference per channel; JPEG is lossy
    };
    for (const Case& c : { Case { "png", "IMG001.png", 0.0 }, Case { "jpeg", "IMG002.jpg", 6.0 } }) {
        QImage expected;
        book.container[c.entry] = savedPicture(c.format, expected);
        BookEntryDevice device(c.entry);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QImageReader reader(&device);
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull()) << c.format << ": " << reader.errorString().toStdString();
        ASSERT_EQ(decoded.size(), expected.size()) << c.format;
        double total = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = decoded.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LE(total / (3.0 * expected.width() * expected.height()), c.tolerance) << c.format;
        EXPECT_EQ(qRed(decoded.pixel(15, 10)) > 200, true) << c.format;
    }
}

TEST_F(BookEntryDeviceTest, ShortEntryGivesItsBytesThenNothing)
{
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(k * 7);
    book.container["TXT001"] = bytes;
    BookEntryDevice device("TXT001");
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_TRUE(device.isSequential());
    std::vector<char> out(4096);
    EXPECT_EQ(device.read(out.data(), 4096), 1000);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 1000), bytes);
    EXPECT_EQ(device.read(out.data(), 4096), 0);
    EXPECT_TRUE(device.atEnd());
    EXPECT_EQ(device.position(), 1000);
    // No way back: a reader that must seek fails.
    EXPECT_FALSE(device.seek(0));
}

TEST_F(BookEntryDeviceTest, FailingReadGivesMinusOne)
{
    book.container["IMG001"] = std::vector<std::uint8_t>(100, 1);
    BookEntryDevice device("IMG001");
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    char out[64];
    EXPECT_EQ(device.read(out, 10), 10);
    book.failReads = true;
    EXPECT_EQ(device.read(out, 10), -1);
    EXPECT_FALSE(device.errorString().isEmpty());

    BookEntryDevice missing("NOSUCH");
    book.failReads = false;
    ASSERT_TRUE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(missing.read(out, 10), -1);
    EXPECT_TRUE(QImageReader(&missing).read().isNull());
}

} // namespace
