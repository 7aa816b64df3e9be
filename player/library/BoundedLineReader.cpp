// Lines split at LF out of blocks read into a buffer of fixed size, joined up to the cap.
#include "player/library/BoundedLineReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Blocks this large are read straight into the buffer, past the device's own.
constexpr qsizetype BlockBytes = 64 * 1024;

} // namespace

BoundedLineReader::BoundedLineReader(QIODevice& device, int maxLineBytes, qint64 maxBytes)
    : device_(device)
    , maxLineBytes_(maxLineBytes)
    , maxBytes_(maxBytes)
    , buffer_(BlockBytes, Qt::Uninitialized)
{
}

bool BoundedLineReader::fill()
{
    // Once the end is met it stays met: the device is not asked again, even if it has grown since.
    if (isDataEnded_)
        return false;
    qint64 wanted = buffer_.size();
    if (maxBytes_ >= 0) {
        // The last block is cut to what the bound leaves: for a bound of 100000 the reads ask for
        // 65536, then 34464, then nothing.
        wanted = std::min(wanted, maxBytes_ - bytesRead_);
        if (wanted <= 0) {
            // Data that ends exactly at the bound is complete, so only bytes beyond it count as
            // having met the bound.
            isAtBound_ = !device_.atEnd();
            isDataEnded_ = true;
            return false;
        }
    }
    const qint64 count = device_.read(buffer_.data(), wanted);
    // A read error ends the data just as its real end does; a caller that must tell them apart
    // asks the device for its error.
    if (count <= 0) {
        isDataEnded_ = true;
        return false;
    }
    bytesRead_ += count;
    start_ = 0;
    end_ = qsizetype(count);
    return true;
}

BoundedLineReader::Result BoundedLineReader::next(QByteArray& line)
{
    line.clear();
    isUnended_ = false;
    bool isAny = false;
    bool isOverlong = false;
    for (;;) {
        if (start_ == end_ && !fill()) {
            // No byte has come since the last LF, so data ending in LF yields no extra empty line.
            if (!isAny)
                return Result::End;
            // A line the bound cuts is none: nothing after it is read.
            if (isAtBound_) {
                line.clear();
                return Result::End;
            }
            if (isOverlong)
                return Result::Overlong;
            isUnended_ = true;
            return Result::Line;
        }
        isAny = true;
        const char* begin = buffer_.constData() + start_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', std::size_t(end_ - start_)));
        const qsizetype length = lf ? qsizetype(lf - begin) : end_ - start_;
        // Checked before appending, so `line` does not outgrow the cap. With a cap of 10, 6 bytes
        // held and 5 more make the line overlong; from then on its bytes are only searched for the
        // LF.
        if (!isOverlong && line.size() + length > maxLineBytes_) {
            isOverlong = true;
            line.clear();
        }
        if (!isOverlong)
            line.append(begin, length);
        start_ += length;
        if (lf) {
            ++start_;
            return isOverlong ? Result::Overlong : Result::Line;
        }
    }
}

std::optional<platform::Damage> SavedLines::damage() const
{
    const bool isJunkAtEnd = skippedAfterEntries > 0 || lastLine == LastLine::Junk;
    if (isTooLarge)
        return platform::Damage::TooLarge;
    if (entries == 0 && (skipped > 0 || isJunkAtEnd))
        return platform::Damage::NotItsFormat;
    // Some skipped lines came before the last entry: with 3 skipped and 1 of them after it, 2 lie
    // between or ahead of entries.
    if (skipped > skippedAfterEntries)
        return platform::Damage::JunkBetween;
    if (isJunkAtEnd)
        return platform::Damage::JunkAfter;
    if (lastLine == LastLine::EntryCut)
        return platform::Damage::Cut;
    return std::nullopt;
}
