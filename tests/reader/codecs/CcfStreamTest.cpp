// The CCF byte stream and frame header readers: big-endian reads into host objects, the end of the
// data, the head writer and the version, the parameter check, and base frames whose lengths are
// cut or set to 0xFFFFFFFF.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfFrameHeader.h"
#include "reader/codecs/ccf/CcfStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the CCF byte stream and the head and frame header readers built on it. The stream calls
// take no handle: an open call sets the data and position that later reads, skips and writes use,
// and the frame reader leaves its own position there too. The version and the error status are
// also kept between calls, so tests set or clear them before relying on them. Numbers read into
// host objects are turned back into values by objectValue, which takes the lowest byte first and
// so expects a little-endian host. The frame tests get their input from baseFrame and damage it by
// cutting it or by changing its lengths.
std::uint32_t objectValue(const std::uint8_t* object, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | object[i];
    return value;
}

TEST(CcfStream, ReadsBigEndianNumbersIntoHostObjects)
{
    // Here n is the number of bytes to take from the stream and size the number of bytes in the
    // object that receives them.
    struct Case {
        std::vector<std::uint8_t> bytes;
        int n, size;
        int result;
        std::uint32_t value; // the object after the call, pre-filled with 0xEE bytes
        std::uint64_t position;
    };
    // A successful read clears the bytes above n, so 0x7F in a two-byte object gives 0x007F, and n
    // = 0 gives 0. When the data ends early, the bytes present go to the high end and the rest
    // keep their filling: AA BB CC of four leaves 0xAABBCCEE.
    const Case cases[] = {
        { { 0x7F }, 1, 2, 0, 0x007F, 1 },
        { { 0x12, 0x34 }, 2, 4, 0, 0x00001234, 2 },
        { { 0x12, 0x34, 0x56, 0x78 }, 4, 4, 0, 0x12345678, 4 },
        { { 0x80, 0x01 }, 2, 2, 0, 0x8001, 2 },
        { { 0x12, 0x34, 0x56, 0x78 }, 4, 2, 1, 0xEEEE, 0 }, // n above size: nothing read
        { { 0xAA, 0xBB, 0xCC }, 4, 4, 1, 0xAABBCCEE, 3 }, // three left: the high bytes are read
        { {}, 1, 1, 1, 0xEE, 0 },
        { { 0x01 }, 0, 2, 0, 0x0000, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " size " << c.size << " of " << c.bytes.size());
        ccf_stream_open_read(c.bytes.size(), c.bytes.data());
        std::uint8_t object[4];
        std::memset(object, 0xEE, sizeof object);
        EXPECT_EQ(ccf_stream_read(object, c.n, c.size), c.result);
        EXPECT_EQ(objectValue(object, c.size), c.value);
        EXPECT_EQ(ccf_stream_position(), c.position);
    }
}

TEST(CcfStream, SkipsBeyondTheDataNeverWrapAndLaterReadsFail)
{
    const std::uint8_t data[4] = { 1, 2, 3, 4 };
    ccf_stream_open_read(sizeof data, data);
    ccf_stream_skip(0xFFFFFFFFu);
    // The position is already 0xFFFFFFFF, so a plain 64-bit sum would wrap to 0xFFFFFFFE. It must
    // stop at UINT64_MAX instead.
    ccf_stream_skip(UINT64_MAX);
    EXPECT_EQ(ccf_stream_position(), UINT64_MAX);
    std::uint8_t byte = 0;
    EXPECT_EQ(ccf_stream_read_byte(&byte), 1);
    std::uint8_t run[2];
    EXPECT_EQ(ccf_stream_copy(2, run), 1);
    // Subtracting the position from the size without a check would give 4 - UINT64_MAX = 5 in
    // unsigned arithmetic, so the end has to be tested first.
    EXPECT_EQ(ccf_stream_remaining(), 0u);
}

TEST(CcfStream, HeadCarriesTheVersionAndLength)
{
    for (int version : { 100, 101 }) {
        version == 100 ? ccf_set_version_100() : ccf_set_version_101();
        std::uint8_t head[14];
        ASSERT_EQ(ccf_write_head(0x01020304, sizeof head, head), 0);
        // The head is 14 bytes: two letters, four zeros, the version as four characters and the
        // length in big-endian order.
        const std::uint8_t expected[14] = { 'D', 'M', 0, 0, 0, 0, '1', '.', '0',
            static_cast<std::uint8_t>('0' + version % 10), 0x01, 0x02, 0x03, 0x04 };
        EXPECT_EQ(std::memcmp(head, expected, sizeof head), 0) << version;
        // Going back to 100 first means that the check after parsing can succeed for 101 only if
        // ccf_parse_version itself sets the shared version.
        ccf_set_version_100();
        int parsed = 0;
        EXPECT_EQ(ccf_parse_version(head, sizeof head, &parsed), 0);
        EXPECT_EQ(parsed, version);
        EXPECT_EQ(ccf_version_above_100(), version > 100);
    }
    // One byte less than the head needs, so the writer must refuse.
    std::uint8_t small[13];
    EXPECT_EQ(ccf_write_head(1, sizeof small, small), 1);
    std::uint8_t four[4];
    ccf_stream_open_write(sizeof four, four);
    EXPECT_EQ(ccf_stream_write(0xA1B2C3, 3), 0);
    // Five bytes are more than a 32-bit value holds. The refused write must leave the position
    // alone, because the next one is expected to put 0xD4 directly behind 0xC3.
    EXPECT_EQ(ccf_stream_write(0xFF, 5), 1);
    EXPECT_EQ(ccf_stream_write(0xD4E5, 2), 1); // one byte of room: the high byte goes in
    EXPECT_EQ(std::memcmp(four, "\xA1\xB2\xC3\xD4", 4), 0);
}

// A base frame: head, the fields at their offsets, lengths L0..L4 and the runs.
std::vector<std::uint8_t> baseFrame(
    const char* version, std::uint32_t field41, const std::uint32_t lengths[5])
{
    // Grown byte by byte: inserting into the six-byte start misleads the optimiser's bounds check.
    std::vector<std::uint8_t> frame;
    // The loop counts bytes and does not look for a terminator, since four of the six bytes are
    // zeros themselves.
    for (const char* c = "DM\0\0\0\0"; frame.size() < 6; ++c)
        frame.push_back(static_cast<std::uint8_t>(*c));
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<std::uint8_t>(version[i]));
    auto be32 = [&frame](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            frame.push_back(static_cast<std::uint8_t>(v >> s));
    };
    // The frame length stays 0, and the readers tested here accept that; they go by the size
    // passed in and the five run lengths.
    be32(0); // frame length
    frame.push_back(0); // @14
    be32(20); // @15 width
    be32(12); // @19 height
    be32(2835); // @23
    be32(2836); // @27
    frame.insert(frame.end(), { 3, 7, 9 }); // @31..33
    be32(0xCAFE); // @34
    frame.insert(frame.end(), { 0, 0, 0 }); // @38..40
    be32(field41); // @41
    for (int i = 0; i < 5; ++i)
        be32(lengths[i]); // @45..61
    // The counter runs on through all the runs, so every byte shows its place: with lengths 2, 1,
    // 0, 3, 2 the last run is 0x16, 0x17.
    std::uint8_t fill = 0x10;
    for (int i = 0; i < 5; ++i) {
        if (i == 4)
            frame.insert(frame.end(), { 0x07, 0xD0 }); // tone value 2000
        // Lengths of 1000 or more go into the header without any bytes behind them, which lets a
        // test claim 0xFFFFFFFF without allocating it.
        for (std::uint32_t k = 0; k < lengths[i] && lengths[i] < 1000; ++k)
            frame.push_back(fill++);
    }
    return frame;
}

TEST(CcfFrameHeader, ParameterCheckByVersionAndTheFieldAt41)
{
    const std::uint32_t lengths[5] = { 1, 1, 1, 1, 1 };
    struct Case {
        const char* version;
        std::uint32_t field41;
        int result;
        int status;
    };
    // Versions from 1.00 upwards pass, even unknown ones such as 2.00. Lower ones give -1 and set
    // the status, while a nonzero field at 41 gives 1 and leaves the status clear.
    const Case cases[] = {
        { "1.00", 0, 0, kCcfStatusNone },
        { "1.01", 0, 0, kCcfStatusNone },
        { "1.02", 0, 0, kCcfStatusNone },
        { "2.00", 0, 0, kCcfStatusNone },
        { "0.99", 0, -1, kCcfStatusBadVersion },
        { "0.00", 0, -1, kCcfStatusBadVersion },
        { "1.00", 1, 1, kCcfStatusNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " field " << c.field41);
        ccf_clear_error_status();
        const std::vector<std::uint8_t> frame = baseFrame(c.version, c.field41, lengths);
        EXPECT_EQ(ccf_check_frame(frame.data(), frame.size()), c.result);
        EXPECT_EQ(ccf_error_status(), c.status);
    }
    ccf_clear_error_status();
    const std::vector<std::uint8_t> frame = baseFrame("1.00", 0, lengths);
    // The field at 41 takes bytes 41 to 44, so 44 bytes end one short of it.
    EXPECT_EQ(ccf_check_frame(frame.data(), 44), 1);
}

TEST(CcfFrameHeader, BaseFrameFieldsAndRuns)
{
    const std::uint32_t lengths[5] = { 2, 1, 0, 3, 2 };
    const std::vector<std::uint8_t> frame = baseFrame("1.01", 0, lengths);
    CcfFrameLengths out;
    ASSERT_EQ(ccf_read_frame_lengths(frame.data(), frame.size(), &out), 0);
    EXPECT_EQ(out.width, 20u);
    EXPECT_EQ(out.height, 12u);
    EXPECT_EQ(out.xResolution, 2835u);
    EXPECT_EQ(out.yResolution, 2836u);
    EXPECT_EQ(out.params[0], 3);
    EXPECT_EQ(out.params[1], 7);
    EXPECT_EQ(out.params[2], 9);
    EXPECT_EQ(out.param34, 0xCAFEu);
    EXPECT_EQ(out.part0, (std::vector<std::uint8_t> { 0x10, 0x11 }));
    // Runs 1 to 3 arrive joined in one vector: 0x12 from run 1, nothing from the empty run 2, and
    // 0x13 to 0x15 from run 3. The tone value sits between them and run 4.
    EXPECT_EQ(out.parts123, (std::vector<std::uint8_t> { 0x12, 0x13, 0x14, 0x15 }));
    EXPECT_EQ(out.tone, 2000);
    EXPECT_EQ(out.part4, (std::vector<std::uint8_t> { 0x16, 0x17 }));
    EXPECT_EQ(ccf_stream_position(), frame.size());
    EXPECT_TRUE(ccf_version_above_100());

    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(ccf_read_frame_header(frame.data(), frame.size(), &width, &height), 0);
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 12u);
    std::uint8_t kind = 0;
    EXPECT_EQ(ccf_read_frame_kind(frame.data(), frame.size(), &kind), 0);
    EXPECT_EQ(kind, 3);
    // The counts start at 5, so a sum of 0 shows that all three were written.
    std::uint16_t params[3] = {}, counts[3] = { 5, 5, 5 };
    EXPECT_EQ(ccf_read_frame_params(frame.data(), frame.size(), params, counts), 0);
    EXPECT_EQ(params[2], 9);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
}

TEST(CcfFrameHeader, EveryPrefixAndEveryHugeLengthIsRefused)
{
    const std::uint32_t lengths[5] = { 2, 1, 0, 3, 2 };
    const std::vector<std::uint8_t> frame = baseFrame("1.00", 0, lengths);
    // The whole frame is 65 + 8 + 2 = 75 bytes, so the cuts run from 0 to 74 and fall inside every
    // field and every nonempty run.
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
        const std::vector<std::uint8_t> prefix(
            frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut));
        CcfFrameLengths out;
        EXPECT_EQ(ccf_read_frame_lengths(prefix.data(), prefix.size(), &out), 1) << cut;
    }
    for (int field = 0; field < 5; ++field) {
        std::uint32_t huge[5] = { 2, 1, 0, 3, 2 };
        huge[field] = 0xFFFFFFFF;
        const std::vector<std::uint8_t> damaged = baseFrame("1.00", 0, huge);
        CcfFrameLengths out;
        EXPECT_EQ(ccf_read_frame_lengths(damaged.data(), damaged.size(), &out), 1) << field;
    }
    // L1 + L2 + L3 wraps to 2 in 32 bits.
    const std::uint32_t wrapping[5] = { 0, 0xFFFFFFFF, 2, 1, 0 };
    std::vector<std::uint8_t> damaged = baseFrame("1.00", 0, wrapping);
    // With the wrapped sum of 2, the 13 bytes behind the header would be enough for the runs and
    // the tone value. The extra eight bytes make sure that the frame is refused for its true sum,
    // 0x100000002, and not for being short.
    damaged.insert(damaged.end(), 8, 0);
    CcfFrameLengths out;
    EXPECT_EQ(ccf_read_frame_lengths(damaged.data(), damaged.size(), &out), 1);
}

// A later failure must not replace the first one, so the status names the original cause. It also
// means that a test which expects a certain status has to clear the old one first.
TEST(CcfContext, StatusKeepsTheFirstFailure)
{
    ccf_clear_error_status();
    ccf_set_error_status(kCcfStatusNoMemory);
    ccf_set_error_status(kCcfStatusBadVersion);
    EXPECT_EQ(ccf_error_status(), kCcfStatusNoMemory);
    ccf_clear_error_status();
    EXPECT_EQ(ccf_error_status(), kCcfStatusNone);
}

} // namespace
