// The buffered write file against a plain byte-vector model, and the bounds of the field readers.
#include "reader/engine/records/RecordIo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the buffered write file by doing the same operations on a plain byte vector and comparing
// the two, then tests the field writers and readers one by one. The writers take no file argument:
// they use the RecordFileContext that a RecordContextScope has made current, so the scope and
// context.file must be set up first. Written bytes may stay in the buffer until bwClose, which
// also reports failed writes, so results are compared after the close. The readers work on an
// image in memory and move a cursor through it.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the file must hold after the same writes at the same positions.
struct ByteModel {
    std::vector<std::uint8_t> bytes;
    long position = 0;
    void write(const std::uint8_t* data, std::size_t n)
    {
        // The vector grows but never shrinks, and a gap is filled with zeros: with 4 bytes held,
        // writing 2 at position 6 gives 8 bytes, of which 4 and 5 are 0.
        if (bytes.size() < static_cast<std::size_t>(position) + n)
            bytes.resize(static_cast<std::size_t>(position) + n, 0);
        std::copy(data, data + n, bytes.begin() + position);
        position += static_cast<long>(n);
    }
};

class BufferedWriteModelTest : public ::testing::TestWithParam<int> { };

// Random writes (smaller and larger than the buffer), seeks inside and outside the buffered range
// (also past the end) and patches, on a real file, give the bytes of the model.
TEST_P(BufferedWriteModelTest, RandomWritesSeeksAndPatchesGiveTheModelBytes)
{
    const int capacity = GetParam();
    QTemporaryDir dir;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::string path = (dir.path() + "/model.bin").toStdString();
        // The seed is fixed by the round and the capacity, so a failure reported with its seed and
        // step can be repeated exactly.
        std::mt19937 random(seed * 7919u + static_cast<unsigned>(capacity));
        RecordFileContext context;
        const RecordContextScope scope(context);
        context.file = bwOpen(path.c_str(), "wb", capacity);
        ASSERT_NE(context.file, nullptr);
        ByteModel model;
        for (int step = 0; step < 300; ++step) {
            // Of the ten values five write a block, two seek and two patch. The last writes a u16,
            // as does a patch drawn while fewer than 4 bytes exist.
            const int kind = static_cast<int>(random() % 10);
            if (kind < 5) {
                // Sizes run from 0 to 2 * capacity + 2, for example 0 to 18 for a buffer of 8, so
                // a single write can be empty or overrun the buffer twice.
                std::vector<std::uint8_t> data(random() % static_cast<unsigned>(2 * capacity + 3));
                for (auto& b : data)
                    b = static_cast<std::uint8_t>(random());
                ASSERT_EQ(
                    writeBytes(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
                model.write(data.data(), data.size());
            } else if (kind < 7) {
                // Reaches up to 4 bytes past the end. The next write there must leave zeros in the
                // gap.
                const long to = static_cast<long>(random() % (model.bytes.size() + 5));
                EXPECT_EQ(bwSeek(context.file, to), to);
                model.position = to;
            } else if (kind < 9 && model.bytes.size() >= 4) {
                // The position is at most size - 4, so a patch overwrites existing bytes and does
                // not lengthen the file.
                const long at = static_cast<long>(random() % (model.bytes.size() - 3));
                const std::uint32_t value = static_cast<std::uint32_t>(random());
                patchU32(value, at);
                const std::uint8_t be[4]
                    = { static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value) };
                // patchU32 must leave the write position where it was. The model gets the same
                // effect by saving its position and putting it back.
                const long back = model.position;
                model.position = at;
                model.write(be, 4);
                model.position = back;
            } else {
                EXPECT_EQ(writeU16(0xA1B2u), 2);
                const std::uint8_t be[2] = { 0xA1, 0xB2 };
                model.write(be, 2);
            }
            ASSERT_EQ(bwTell(context.file), model.position) << "seed " << seed << " step " << step;
        }
        // The close brings the buffered rest into the file, so it has to come before the
        // comparison with the model.
        EXPECT_EQ(bwClose(context.file), 0);
        EXPECT_FALSE(context.failed);
        EXPECT_EQ(fileBytes(path), model.bytes) << "seed " << seed;
    }
}

// With 8 and 16 the random blocks often overrun the buffer, while 4096 leaves room for seeks and
// patches inside it.
INSTANTIATE_TEST_SUITE_P(Capacities, BufferedWriteModelTest, ::testing::Values(8, 16, 4096));

TEST(BufferedWriteFile, PatchInsideTheBufferWritesNothingToTheStream)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/patch.bin").toStdString();
    RecordFileContext context;
    const RecordContextScope scope(context);
    context.file = bwOpen(path.c_str(), "wb", 64);
    ASSERT_NE(context.file, nullptr);
    writeU32(0);
    writeU32(0x11223344);
    patchU32(0xCAFEBABE, 0);
    // Empties the C library's own buffer. If the file is still empty after this, the eight bytes
    // are in the BufferedWriteFile's buffer and the patch was made there.
    std::fflush(context.file->file);
    EXPECT_TRUE(fileBytes(path).empty());
    EXPECT_EQ(bwClose(context.file), 0);
    EXPECT_EQ(
        fileBytes(path), (std::vector<std::uint8_t> { 0xCA, 0xFE, 0xBA, 0xBE, 0x11, 0x22, 0x33, 0x44 }));
}

// Short of memory the buffer is halved, twice at most.
TEST(BufferedWriteFile, BufferIsHalvedTwiceAtMost)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/small.bin").toStdString();
    struct Case {
        int limitBytes;
        int capacity; // 0: no handle
    };
    // From 4096 the sizes tried are 4096, 2048 and 1024. A limit of 3000 stops at 2048, while 1023
    // refuses all three and gives no handle.
    for (const Case& c :
        { Case { 4096, 4096 }, Case { 3000, 2048 }, Case { 1024, 1024 }, Case { 1023, 0 } }) {
        limitRecordBufferAllocation(c.limitBytes);
        BufferedWriteFile* f = bwOpen(path.c_str(), "wb", 4096);
        // The limit outlasts the call that set it, so it is lifted at once and does not reach
        // later tests.
        limitRecordBufferAllocation(-1);
        EXPECT_EQ(f ? f->capacity : 0, c.capacity) << c.limitBytes;
        if (f) {
            EXPECT_EQ(bwClose(f), 0);
        }
    }
}

TEST(BufferedWriteFile, UnopenableFileGivesNoHandle)
{
    EXPECT_EQ(bwOpen("/nonexistent-folder/x/y.cop", "wb", 4096), nullptr);
}

// A full device: the writes seem to go into the buffer, but the close reports the failure.
TEST(BufferedWriteFile, FailedWriteIsReportedByTheClose)
{
    BufferedWriteFile* f = bwOpen("/dev/full", "wb", 16);
    ASSERT_NE(f, nullptr);
    const char text[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The 37 bytes, closing NUL included, are more than the buffer of 16 holds. The result of the
    // write is left unchecked, since the close is what must report the error.
    bwWrite(text, 1, sizeof text, f);
    EXPECT_EQ(bwClose(f), -1);
}

TEST(RecordWriters, StringsAndNumbersAreBigEndianWithTheirByteCounts)
{
    std::vector<std::uint8_t> out;
    RecordFileContext context;
    const RecordContextScope scope(context);
    // The buffer of 8 is half of the 16 bytes written, so the output also passes through a flush
    // on its way to the vector.
    context.file = bwOpenMemory(out, 8);
    EXPECT_EQ(writeString(""), 2);
    // A null pointer is written like an empty string, as a length of 0 with no bytes behind it.
    EXPECT_EQ(writeString(nullptr), 2);
    EXPECT_EQ(writeString("abc"), 5);
    // Values too wide for the field lose their high bits: 0x1FF is stored as FF and 0x12345 as 23
    // 45.
    EXPECT_EQ(writeU8(0x1FF), 1);
    EXPECT_EQ(writeU16(0x12345), 2);
    EXPECT_EQ(writeU32(0x01020304), 4);
    EXPECT_EQ(bwClose(context.file), 0);
    EXPECT_EQ(
        out, (std::vector<std::uint8_t> { 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0xFF, 0x23, 0x45, 1, 2, 3, 4 }));
}

TEST(RecordReaders, BoundsNeverReachTheLastByte)
{
    const std::uint8_t image[] = { 0x00, 0x00, 0x01, 0x02, 0x00 };
    RecordFileContext context;
    context.data = image;
    context.dataLength = sizeof image;
    const RecordContextScope scope(context);

    const std::uint8_t* cursor = image;
    std::uint32_t value = 0;
    // The width comes from the type of value: four bytes, 00 00 01 02, are read and the cursor
    // moves by four.
    EXPECT_TRUE(readBE(value, cursor));
    EXPECT_EQ(value, 0x0102u);
    EXPECT_EQ(cursor, image + 4);

    struct Case {
        std::size_t at;
        std::size_t bytes;
        bool fits;
    };
    // The image is 5 bytes: a read must end before its last byte.
    for (const Case& c :
        { Case { 0, 4, true }, Case { 1, 4, false }, Case { 3, 1, true }, Case { 4, 1, false },
            Case { 5, 0, false }, Case { 0, 5, false }, Case { 0, static_cast<std::size_t>(-1), false } }) {
        cursor = image + c.at;
        std::uint8_t sink[8] = {};
        // A size beyond the 8-byte sink goes to the bounds check alone. The largest size_t would
        // wrap round if it were simply added to the cursor.
        const bool read
            = c.bytes <= sizeof sink ? readBytes(sink, c.bytes, cursor) : !outOfBounds(cursor, c.bytes);
        EXPECT_EQ(read, c.fits) << c.at << "+" << c.bytes;
        // A refused read must leave the cursor where it was.
        EXPECT_EQ(cursor, c.fits && c.bytes <= sizeof sink ? image + c.at + c.bytes : image + c.at);
    }
}

TEST(RecordReaders, StringPointsIntoTheImageOrStaysClear)
{
    const std::uint8_t image[] = { 0, 2, 'h', 'i', 0, 0, 0, 9, 'x', 0 };
    RecordFileContext context;
    context.data = image;
    context.dataLength = sizeof image;
    const RecordContextScope scope(context);

    const std::uint8_t* cursor = image;
    RecordString str;
    ASSERT_TRUE(readString(str, cursor));
    // The string is not copied but points into the image, so it can be used only while the image
    // exists.
    EXPECT_EQ(str.bytes, image + 2);
    EXPECT_EQ(str.length, 2);
    ASSERT_TRUE(readString(str, cursor));
    EXPECT_EQ(str.bytes, nullptr);
    EXPECT_EQ(str.length, 0);
    // Nine bytes do not fit: the pointer stays clear, the cursor stops behind the length.
    ASSERT_TRUE(readString(str, cursor));
    // The call returned true although the text did not fit. A caller has to look at the pointer as
    // well as the result.
    EXPECT_EQ(str.bytes, nullptr);
    EXPECT_EQ(cursor, image + 8);
    // The length field itself would now end at 8 + 2 = 10, the end of the image, so this time the
    // read fails.
    EXPECT_FALSE(readString(str, cursor));
}

} // namespace
