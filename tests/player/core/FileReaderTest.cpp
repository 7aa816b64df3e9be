// The read-ahead reader against the plain file bytes: random reads and seeks over files around
// the buffer size, hand-over order, end of file, failures, and stops that must return (the test
// simply has to finish).
#include "player/core/FileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr int kBufferSize = 32768; // the smallest the player accepts: two buffers of 16 KiB
constexpr int kHalf = kBufferSize / 2;

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString makeFile(const QString& name, int size, unsigned seed)
    {
        std::mt19937 rng(seed);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = static_cast<char>(rng());
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), size);
        content = bytes;
        return path;
    }

    // Waits until the thread has filled both buffers (no time limit: the test must just finish).
    static void waitBothFilled(FileReader& reader)
    {
        while (reader.filledBuffer(FileReader::BufferFree) >= 0)
            std::this_thread::sleep_for(milliseconds(1));
    }

    QTemporaryDir dir;
    QByteArray content;
};

TEST_F(FileReaderTest, RandomReadsAndSeeksMatchTheFile)
{
    static const int sizes[] = { 0, 1, kHalf - 1, kHalf, kHalf + 1, 5 * kHalf + 77 };
    for (int size : sizes) {
        SCOPED_TRACE(size);
        const QString path = makeFile(QStringLiteral("f%1").arg(size), size, static_cast<unsigned>(size) + 1);
        FileReader reader;
        reader.setPacing(milliseconds(0), milliseconds(0));
        reader.setConfiguredBufferSize(kBufferSize);
        QFile file(path);
        ASSERT_TRUE(reader.start(&file));
        std::mt19937 rng(1234u + static_cast<unsigned>(size));
        long position = 0;
        std::vector<char> got(5000);
        for (int op = 0; op < 2000; ++op) {
            const unsigned kind = rng() % 100;
            if (kind < 55) {
                const int length = 1 + static_cast<int>(rng() % 5000);
                const int n = reader.read(got.data(), length);
                const int expected = static_cast<int>(std::min<long>(length, size - position));
                ASSERT_EQ(n, expected) << "op " << op << " at " << position;
                ASSERT_EQ(0, std::memcmp(got.data(), content.constData() + position, static_cast<size_t>(n)))
                    << "op " << op << " at " << position;
                position += n;
                if (position == size) {
                    ASSERT_TRUE(reader.atEnd());
                }
            } else {
                long target;
                if (kind < 65)
                    target = position + 1 + static_cast<long>(rng() % 15); // read through
                else if (kind < 75)
                    target = position - static_cast<long>(rng() % 200); // often inside the buffer
                else if (kind < 80)
                    target = position; // nothing to do
                else if (kind < 98)
                    target = static_cast<long>(rng() % (static_cast<unsigned>(size) + 1)); // anywhere
                else {
                    // A new buffer size while reading keeps the stream.
                    ASSERT_TRUE(reader.setBufferSize(kind % 2 ? kBufferSize : 2 * kBufferSize));
                    continue;
                }
                target = std::clamp(target, 0L, static_cast<long>(size));
                ASSERT_TRUE(reader.seek(target)) << "op " << op;
                position = target;
            }
        }
        // Read to the end: every byte, then 0 and the end.
        for (;;) {
            const int n = reader.read(got.data(), 4096);
            ASSERT_EQ(0, std::memcmp(got.data(), content.constData() + position, static_cast<size_t>(n)));
            position += n;
            if (n == 0)
                break;
        }
        EXPECT_EQ(position, size);
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(reader.hasError(), 0);
        reader.stop();
    }
}

// A decoder reading exactly one buffer at a time, slower than the reader thread, gives the
// thread time to refill the buffer just freed: the data must still come in file order.
TEST_F(FileReaderTest, HandsBuffersOverInFillOrder)
{
    const QString path = makeFile(QStringLiteral("order"), 8 * kHalf, 7);
    FileReader reader;
    reader.setPacing(milliseconds(0), milliseconds(0));
    reader.setConfiguredBufferSize(kBufferSize);
    QFile file(path);
    ASSERT_TRUE(reader.start(&file));
    std::vector<char> got(kHalf);
    for (int i = 0; i < 8; ++i) {
        if (i < 7)
            waitBothFilled(reader);
        ASSERT_EQ(reader.read(got.data(), kHalf), kHalf);
        ASSERT_EQ(0, std::memcmp(got.data(), content.constData() + i * kHalf, kHalf)) << "buffer " << i;
    }
    EXPECT_EQ(reader.read(got.data(), 1), 0);
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(FileReaderTest, SmallFileIsReadWholeThenEnds)
{
    const QString path = makeFile(QStringLiteral("small"), 1000, 3);
    FileReader reader; // the real pacing
    reader.setConfiguredBufferSize(kBufferSize);
    QFile file(path);
    ASSERT_TRUE(reader.start(&file));
    std::vector<char> got(4096);
    // The end of the file is never seen before its data is handed over.
    EXPECT_FALSE(reader.atEnd());
    ASSERT_EQ(reader.read(got.data(), 4096), 1000);
    EXPECT_EQ(0, std::memcmp(got.data(), content.constData(), 1000));
    EXPECT_EQ(reader.read(got.data(), 4096), 0);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.bufferSize(), kBufferSize);
}

TEST_F(FileReaderTest, StopsReturnWhateverTheThreadIsDoing)
{
    const QString path = makeFile(QStringLiteral("long"), 40 * kHalf, 5);
    {
        // Both buffers full and nobody reading (a paused tune).
        FileReader reader;
        reader.setPacing(milliseconds(0), milliseconds(0));
        reader.setConfiguredBufferSize(kBufferSize);
        QFile file(path);
        ASSERT_TRUE(reader.start(&file));
        waitBothFilled(reader);
        reader.stop();
        EXPECT_EQ(reader.filledBuffer(FileReader::BufferFilled), -1);
        // A far seek and a new start after the stop.
        EXPECT_FALSE(reader.seek(100));
        ASSERT_TRUE(reader.start(&file));
        waitBothFilled(reader);
    } // destroyed while filling: the thread is ended and joined
    {
        // In the middle of the pause before a buffer, with the real pacing.
        FileReader reader;
        reader.setConfiguredBufferSize(kBufferSize);
        QFile file(path);
        ASSERT_TRUE(reader.start(&file));
        reader.stop();
        reader.stop(); // a second stop does nothing
    }
    {
        // A read waiting for data while another thread stops the reader returns.
        FileReader reader;
        reader.setPacing(milliseconds(50), milliseconds(0));
        reader.setConfiguredBufferSize(kBufferSize);
        QFile file(path);
        ASSERT_TRUE(reader.start(&file));
        std::vector<char> got(3 * kHalf);
        std::thread consumer([&] { reader.read(got.data(), static_cast<int>(got.size())); });
        reader.stop();
        consumer.join();
    }
}

TEST_F(FileReaderTest, ReallocatesWhenTheConfiguredSizeChanged)
{
    const QString path = makeFile(QStringLiteral("resize"), 6 * kHalf, 9);
    FileReader reader;
    reader.setPacing(milliseconds(0), milliseconds(0));
    std::vector<char> got(16);
    for (int size : { 2 * kBufferSize, kBufferSize }) {
        reader.setConfiguredBufferSize(size);
        QFile file(path);
        ASSERT_TRUE(reader.start(&file));
        ASSERT_EQ(reader.read(got.data(), 16), 16);
        EXPECT_EQ(reader.bufferSize(), size);
        EXPECT_TRUE(reader.hasBuffers());
        reader.stop();
    }
    reader.freeBuffers();
    EXPECT_FALSE(reader.hasBuffers());
    EXPECT_EQ(reader.bufferSize(), 0);
}

TEST_F(FileReaderTest, RefusesWhatCannotBeRead)
{
    FileReader reader;
    reader.setPacing(milliseconds(0), milliseconds(0));
    reader.stop(); // nothing started: nothing happens
    char byte;
    EXPECT_FALSE(reader.start(nullptr));
    EXPECT_EQ(reader.read(&byte, 1), 0); // no file: no wait
    EXPECT_FALSE(reader.seek(0));
    QFile missing(dir.filePath("missing"));
    EXPECT_FALSE(reader.start(&missing));

    // A file that opens but fails on reading ends the data with the error flag.
    QFile failing(QStringLiteral("/proc/self/mem"));
    ASSERT_TRUE(reader.start(&failing));
    EXPECT_EQ(reader.read(&byte, 1), 0);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.hasError(), 1);
    reader.stop();
    EXPECT_EQ(reader.hasError(), 0);
}

} // namespace
