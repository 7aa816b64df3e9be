// Reading and writing the hidden-title file, field by field.
#include "reader/ui/HiddenTitleList.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

void appendLe32(QByteArray& out, quint32 value)
{
    // Least significant byte first whatever the host's byte order: 300 (0x12C) is appended as 2C
    // 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

HiddenTitleList HiddenTitleList::fromImage(const QByteArray& image)
{
    HiddenTitleList list;
    // The size test comes first so that the comparison never reads past a short image.
    if (image.size() < kHiddenTitleHeaderSize
        || std::memcmp(image.constData(), kHiddenTitleMagic, kHiddenTitleMagicSize) != 0)
        return list;
    // @8: u32 count, ignored: the bytes that follow decide.
    const int records = (image.size() - kHiddenTitleHeaderSize) / kHiddenTitleRecordSize;
    // Too many records give an empty list, not the first 128. An image from read() cannot get
    // here, since its size limit leaves room for exactly 128.
    if (records > kHiddenTitleCapacity)
        return list;
    for (int i = 0; i < records; ++i) {
        const char* record = image.constData() + kHiddenTitleHeaderSize + i * kHiddenTitleRecordSize;
        // The last byte of a record is always its terminator, even when the file has none there.
        const std::size_t length = ::strnlen(record, kHiddenTitleRecordSize - 1);
        // An empty record is kept as an empty entry, so list indexes match record positions in the
        // image.
        list.records_.append(QByteArray(record, static_cast<int>(length)));
    }
    return list;
}

QByteArray HiddenTitleList::toImage() const
{
    // The explicit size takes in the terminating 0 of the magic, which fromImage() compares too.
    QByteArray image(kHiddenTitleMagic, kHiddenTitleMagicSize);
    appendLe32(image, static_cast<quint32>(records_.size()));
    for (const QByteArray& record : records_) {
        // Cutting to 256 bytes leaves room for at least one 0; a 10-byte path is followed by 247
        // of them.
        QByteArray field = record.left(kHiddenTitleRecordSize - 1);
        field.append(QByteArray(kHiddenTitleRecordSize - field.size(), '\0'));
        image.append(field);
    }
    return image;
}

bool HiddenTitleList::read(const QString& filePath)
{
    // Cleared before the open, so a failed read leaves an empty list and not the former entries.
    records_.clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes past the 128th record are not read.
    *this = fromImage(file.read(kHiddenTitleFileLimit));
    return true;
}

bool HiddenTitleList::write(const QString& filePath) const
{
    // The data goes to a temporary file that replaces the old one only in commit(); each earlier
    // return leaves the old file untouched.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray image = toImage();
    if (file.write(image) != image.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int HiddenTitleList::find(const QByteArray& localPath) const
{
    for (int i = 0; i < records_.size(); ++i) {
        const QByteArray& record = records_.at(i);
        // Equal lengths also keep the index into localPath in range below.
        if (record.size() != localPath.size())
            continue;
        bool same = true;
        for (int k = 0; k < record.size() && same; ++k)
            same = foldAscii(record[k]) == foldAscii(localPath[k]);
        if (same)
            return i;
    }
    return -1;
}

bool HiddenTitleList::add(const QByteArray& localPath)
{
    if (records_.size() >= kHiddenTitleCapacity)
        return false;
    QByteArray record = localPath.left(kHiddenTitleRecordSize - 1);
    // A path is stored only up to an embedded 0, as it would read back from the file: "ab\0cd"
    // becomes "ab".
    const int nul = record.indexOf('\0');
    if (nul >= 0)
        record.truncate(nul);
    if (record.isEmpty())
        return false;
    records_.append(record);
    return true;
}

void HiddenTitleList::removeAt(int index)
{
    // The -1 of an unsuccessful find() can be passed in and does nothing. After a removal, later
    // records move down one index.
    if (index >= 0 && index < records_.size())
        records_.removeAt(index);
}
