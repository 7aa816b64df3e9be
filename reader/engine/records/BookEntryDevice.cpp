#include "reader/engine/records/BookEntryDevice.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/records/GuardedContainerReads.h"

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
    std::int64_t count = 0;
    const int status = readContainerEntryGuarded(
        structured().openBookHandle(), entryName_.constData(), position_, maxSize, count, data);
    if (status < 0 || count < 0 || count > maxSize) {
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
