/*
 * Reads big-endian fields from a buffer it does not own. The first read that does not fit sets a
 * failure that stays, and later reads give zero, empty or blank values, so a caller can read
 * several fields and test ok() once. openRecord() hands out a body cursor with its own failure
 * state, while the outer cursor stays just after the header until its caller seeks to bounds.end.
 */
#include "reader/structured/document/RecordCursor.h"

RecordCursor::RecordCursor(const std::uint8_t* data, std::size_t size, std::size_t position)
    : data_(data)
    , limit_(size)
    , pos_(position)
{
    if (data_ == nullptr && size != 0)
        limit_ = 0;
    if (pos_ > limit_) {
        pos_ = limit_;
        failed_ = true;
    }
}

void RecordCursor::seek(std::size_t position)
{
    // The end itself is a valid position. A seek does not clear an earlier failure.
    if (position > limit_) {
        failed_ = true;
        return;
    }
    pos_ = position;
}

bool RecordCursor::take(std::size_t count)
{
    // pos_ never passes limit_, so the subtraction cannot wrap, as pos_ + count could.
    if (failed_ || limit_ - pos_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

std::uint8_t RecordCursor::u8()
{
    if (!take(1))
        return 0;
    return data_[pos_++];
}

std::uint8_t RecordCursor::peekU8()
{
    if (!take(1))
        return 0;
    return data_[pos_];
}

std::uint16_t RecordCursor::u16()
{
    if (!take(2))
        return 0;
    const std::uint16_t value = std::uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return value;
}

std::uint32_t RecordCursor::u32()
{
    if (!take(4))
        return 0;
    // Widened before the shift: a byte of 0x80 or more moved up by 24 would not fit a signed
    // 32-bit int.
    const std::uint32_t value = (std::uint32_t(data_[pos_]) << 24) | (std::uint32_t(data_[pos_ + 1]) << 16)
        | (std::uint32_t(data_[pos_ + 2]) << 8) | std::uint32_t(data_[pos_ + 3]);
    pos_ += 4;
    return value;
}

std::int32_t RecordCursor::i32()
{
    return static_cast<std::int32_t>(u32());
}

void RecordCursor::skip(std::size_t count)
{
    if (take(count))
        pos_ += count;
}

std::string RecordCursor::bytes(std::size_t count)
{
    if (!take(count))
        return {};
    std::string out(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return out;
}

std::string RecordCursor::countedString()
{
    const std::uint16_t length = u16();
    return bytes(length);
}

DocId RecordCursor::id()
{
    DocId out = blankId();
    if (!take(kIdLength))
        return out;
    out = idFromBytes(reinterpret_cast<const char*>(data_ + pos_));
    pos_ += kIdLength;
    return out;
}

bool RecordCursor::openRecord(RecordBounds& bounds, RecordCursor& body)
{
    bounds.start = pos_;
    bounds.tag = u16();
    const std::uint32_t length = u32();
    if (failed_)
        return false;
    // The length counts the bytes after the header; compared against what is left, so no sum
    // can wrap.
    if (length > limit_ - pos_) {
        failed_ = true;
        return false;
    }
    bounds.end = pos_ + length;
    // Positions stay those of the whole buffer: a header at 10 with length 20 gives a body from 16
    // to 36, and the outer cursor can seek to 36.
    body = RecordCursor(data_, bounds.end, pos_);
    return true;
}
