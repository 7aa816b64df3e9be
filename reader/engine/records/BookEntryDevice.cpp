#include "reader/engine/records/BookEntryDevice.h"

#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/xml/GuardedEntryReads.h"

#include <algorithm>
#include <cstdint>

BookEntryDevice::BookEntryDevice(const char* entryName)
    : entryName_(entryName ? entryName : "")
{
}

bool BookEntryDevice::atEnd() const
{
    return ended_ && QIODevice::bytesAvailable() == 0;
}

qint64 BookEntryDevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0 || ended_)
        return 0;
    // Container offsets and counts are 32-bit: an entry ends before 4 GiB.
    if (position_ >= static_cast<std::int64_t>(UINT32_MAX)) {
        ended_ = true;
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(std::min<qint64>(maxSize, UINT32_MAX - position_));
    std::uint32_t count = 0;
    const int status = readContainerEntryGuarded(documentSource().openBookHandle(), entryName_.constData(),
        static_cast<std::uint32_t>(position_), length, &count, data);
    if (status < 0 || count > length) {
        ended_ = true;
        setErrorString(QStringLiteral("cannot read book entry %1").arg(QString::fromUtf8(entryName_)));
        return -1;
    }
    // The position follows what was read, so that a short read never skips bytes.
    position_ += count;
    if (count == 0)
        ended_ = true;
    return count;
}
