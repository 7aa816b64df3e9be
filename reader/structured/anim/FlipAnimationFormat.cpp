// Reading flip-animation entries and their time records.
#include "reader/structured/anim/FlipAnimationFormat.h"

#include "reader/structured/document/RecordCursor.h"

namespace {

// Entry names are at most this long, as everywhere in the container.
constexpr std::size_t kMaxNameBytes = 255;

// A MIME type ends at its first zero byte inside its counted string.
std::string typeText(const std::string& counted)
{
    // Without a zero byte find() gives npos, and substr then keeps the whole string.
    return counted.substr(0, counted.find('\0'));
}

// A counted entry name and the 32-bit offset that follows it.
bool readEntryReference(RecordCursor& cursor, std::string* name)
{
    *name = cursor.countedString();
    // The offset is not used, but it has to be read so that the cursor stands on the field after
    // it.
    cursor.u32();
    return cursor.ok() && name->size() <= kMaxNameBytes;
}

} // namespace

// A record is a 16-bit tag, two bytes passed over, a 16-bit body length and the body: a flags
// byte, then one field for each set bit, in the order tested below. Flags 0x18 with the fields 500
// and 2 give 500 + 2000 = 2500 ms. On failure `*milliseconds` is untouched, while `*flags` may
// already be written.
FlipStatus readTimeRecord(RecordCursor& cursor, std::uint8_t* flags, std::int64_t* milliseconds)
{
    const std::size_t start = cursor.position();
    const std::uint16_t tag = cursor.u16();
    if (!cursor.ok())
        return FlipStatus::Truncated;
    if (tag != kTimeRecordTag)
        return FlipStatus::WrongTag;
    cursor.skip(2);
    const std::uint16_t bodyLength = cursor.u16();
    // The 6 counts the header bytes read so far, so the end is measured from the record's start.
    const std::size_t end = start + 6 + bodyLength;
    if (!cursor.ok() || end > cursor.limit())
        return FlipStatus::Truncated;
    // The fields are read through a copy, which leaves the caller's cursor at the start of the
    // body until the record is accepted.
    RecordCursor body = cursor;
    *flags = body.u8();
    std::int64_t value = 0;
    if (*flags & 0x08)
        value += body.u16();
    if (*flags & 0x10)
        value += 1000LL * body.u8();
    if (*flags & 0x20)
        value += 60000LL * body.u8();
    if (*flags & 0x40)
        value += 3600000LL * body.u8();
    // This field adds nothing to the time; it is read so that a body too short to hold it is
    // refused.
    if (*flags & 0x80)
        body.u16();
    if (!body.ok() || body.position() > end)
        return FlipStatus::Truncated;
    *milliseconds = value;
    // Moves to the declared end and not to the last field read, so extra bytes in the body are
    // passed over.
    cursor.seek(end);
    return FlipStatus::Ok;
}

FlipStatus parseFlipAnimation(const std::uint8_t* data, std::size_t size, FlipAnimation* out)
{
    RecordCursor cursor(data, size);
    // Filled apart and moved out at the end, so a refused entry leaves `*out` as it was.
    FlipAnimation parsed;
    const std::uint16_t tag = cursor.u16();
    if (!cursor.ok())
        return FlipStatus::Truncated;
    if (tag != kFlipAnimationTag)
        return FlipStatus::WrongTag;
    cursor.skip(4);
    std::uint8_t flags = 0;
    FlipStatus status = readTimeRecord(cursor, &flags, &parsed.defaultDelayMs);
    if (status != FlipStatus::Ok)
        return status;
    parsed.hasSound = cursor.u8() != 0;
    if (parsed.hasSound) {
        parsed.soundMimeType = typeText(cursor.countedString());
        if (!readEntryReference(cursor, &parsed.soundEntry))
            return FlipStatus::Truncated;
        // A record of its own, passed over: 6 header bytes, the body length in the last two.
        cursor.skip(4);
        cursor.skip(cursor.u16());
    }
    const std::uint16_t count = cursor.u16();
    if (!cursor.ok())
        return FlipStatus::Truncated;
    for (std::uint16_t i = 0; i < count; ++i) {
        FlipFrame frame;
        frame.mimeType = typeText(cursor.countedString());
        if (!readEntryReference(cursor, &frame.entryName))
            return FlipStatus::Truncated;
        frame.hasDelay = cursor.u8() != 0;
        if (frame.hasDelay) {
            status = readTimeRecord(cursor, &flags, &frame.delayMs);
            if (status != FlipStatus::Ok)
                return status;
        }
        // Each frame ends in one byte that is passed over; the check after it also covers the
        // reads before.
        cursor.skip(1);
        if (!cursor.ok())
            return FlipStatus::Truncated;
        parsed.frames.push_back(std::move(frame));
    }
    *out = std::move(parsed);
    return FlipStatus::Ok;
}

int frameImageType(const std::string& mimeType)
{
    // The comparison is exact: other letter case or an added parameter gives 0.
    if (mimeType == "image/png")
        return 1;
    if (mimeType == "image/jpeg")
        return 2;
    if (mimeType == "image/x-ccf")
        return 3;
    return 0;
}
