// The container is read from two threads at once: the UI thread decodes a picture through the
// book entry device while a second thread reads entries as the sound thread does. The container
// must never see two reads at the same time.
#include "reader/engine/records/BookEntryDevice.h"
#include "reader/engine/xml/GuardedEntryReads.h"

#include "tests/support/engine/GuiApplicationEnvironment.h"
#include "tests/support/reader/FakeStructuredBook.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("engine_records_threads_test"));

// The main thread decodes the same PNG 20 times while the second thread keeps reading a sound
// entry through the guarded functions. The fake container counts overlapping reads, and both sides
// also check the data they get back.
TEST(GuardedContainerReads, SecondThreadReadsDuringAParse)
{
    FakeStructuredBook book;
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x ^ y, x * 3, y * 5));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "png", 0));
    book.container["IMG001"] = std::vector<std::uint8_t>(png.begin(), png.end());
    std::vector<std::uint8_t> sound(64 * 1024);
    // Byte k is k * 13 modulo 256, so a chunk's first byte can be worked out from its offset: at
    // offset 257 it is 13.
    for (std::size_t k = 0; k < sound.size(); ++k)
        sound[k] = static_cast<std::uint8_t>(k * 13);
    book.container["SND001"] = sound;

    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 };
    std::atomic<int> soundReads { 0 };
    std::thread soundThread([&] {
        std::vector<std::uint8_t> chunk(257);
        std::uint32_t offset = 0;
        // Runs until told to stop, but for at least 50 reads, so a fast decoder cannot end the
        // test before the thread has done real work.
        while (!stop.load() || soundReads.load() < 50) {
            std::uint32_t count = 0;
            const int status
                = readContainerEntryGuarded(book.handle, "SND001", offset, 257, &count, chunk.data());
            if (status < 0 || count != 257 || chunk[0] != static_cast<std::uint8_t>(offset * 13))
                badReads.fetch_add(1);
            // The modulus 65279 keeps offset + 257 at 65535 or less, so a full chunk fits. After
            // offset 65278 the next one is 256.
            offset = (offset + 257) % static_cast<std::uint32_t>(sound.size() - 257);
            soundReads.fetch_add(1);
            std::vector<std::uint8_t> whole(sound.size());
            // After every 16th chunk the whole entry is read as well, which exercises the second
            // guarded function.
            if (soundReads.load() % 16 == 0
                && readContainerBlockGuarded(book.handle, "SND001", whole.data(), whole.size())
                    != static_cast<int>(sound.size()))
                badReads.fetch_add(1);
        }
    });

    for (int round = 0; round < 20; ++round) {
        BookEntryDevice device("IMG001");
        // Unbuffered passes the reader's requests on to the device, without QIODevice's own buffer
        // between them.
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QImageReader reader(&device, "png");
        const QImage decoded = reader.read();
        ASSERT_EQ(decoded.size(), picture.size());
        EXPECT_EQ(decoded.pixel(123, 45), picture.pixel(123, 45));
    }
    // The flag must be set before the join, or the loop would not end. The join must come before
    // the counters are judged, as the thread still changes them.
    stop.store(true);
    soundThread.join();

    EXPECT_EQ(badReads.load(), 0);
    EXPECT_GE(soundReads.load(), 50);
    EXPECT_EQ(book.overlappingReads.load(), 0);
}

} // namespace
