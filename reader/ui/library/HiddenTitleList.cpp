// Reading and writing the hidden-title file, field by field.
#include "reader/ui/library/HiddenTitleList.h"

#include "platform/ByteOrder.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/PathField.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

void appendLe32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// How a list file of `fileBytes` read as `image` is damaged, if it is; `wholeRecords` (the records
// decoded by size) is cut to the records the count says were written.
std::optional<platform::Damage> damageOf(const QByteArray& image, std::int64_t fileBytes, int& wholeRecords)
{
    if (image.size() < kHiddenTitleHeaderSize)
        return platform::Damage::Cut;
    // @8: u32 count as written, little-endian. A save writes exactly that many records.
    const quint32 written = platform::readLe32(reinterpret_cast<const std::uint8_t*>(image.constData()) + 8);
    if (written > static_cast<quint32>(kHiddenTitleCapacity))
        return fileBytes > kHiddenTitleFileLimit ? platform::Damage::TooLarge
                                                 : platform::Damage::NotItsFormat;
    const std::int64_t wholeBytes
        = kHiddenTitleHeaderSize + static_cast<std::int64_t>(written) * kHiddenTitleRecordSize;
    if (fileBytes < wholeBytes)
        return platform::Damage::Cut;
    if (fileBytes == wholeBytes)
        return std::nullopt;
    wholeRecords = std::min(wholeRecords, static_cast<int>(written));
    return platform::Damage::JunkAfter;
}

} // namespace

HiddenTitleList HiddenTitleList::fromImage(const QByteArray& image)
{
    HiddenTitleList list;
    if (image.size() < kHiddenTitleHeaderSize
        || std::memcmp(image.constData(), kHiddenTitleMagic, kHiddenTitleMagicSize) != 0)
        return list;
    // @8: u32 count, ignored: the bytes that follow decide.
    const int records = (image.size() - kHiddenTitleHeaderSize) / kHiddenTitleRecordSize;
    if (records > kHiddenTitleCapacity)
        return list;
    for (int i = 0; i < records; ++i) {
        const char* record = image.constData() + kHiddenTitleHeaderSize + i * kHiddenTitleRecordSize;
        // The last byte of a record is always its terminator, even when the file has none there.
        const std::size_t length = ::strnlen(record, kHiddenTitleRecordSize - 1);
        list.records_.append(QByteArray(record, static_cast<int>(length)));
    }
    return list;
}

QByteArray HiddenTitleList::toImage() const
{
    QByteArray image(kHiddenTitleMagic, kHiddenTitleMagicSize);
    appendLe32(image, static_cast<quint32>(records_.size()));
    for (const QByteArray& record : records_) {
        QByteArray field = record.left(kHiddenTitleRecordSize - 1);
        field.append(QByteArray(kHiddenTitleRecordSize - field.size(), '\0'));
        image.append(field);
    }
    return image;
}

bool HiddenTitleList::isKnownImage(const QByteArray& image)
{
    const int compared = std::min<int>(static_cast<int>(image.size()), kHiddenTitleMagicSize);
    return std::memcmp(image.constData(), kHiddenTitleMagic, static_cast<std::size_t>(compared)) == 0;
}

bool HiddenTitleList::read(const QString& filePath)
{
    records_.clear();
    fileKept_ = false;
    modified_ = false;
    QByteArray image;
    platform::FileStatus status;
    // Bytes past the 128th record are not read.
    if (!platform::readRegularFile(
            platform::encodeFileName(filePath).constData(), kHiddenTitleFileLimit, image, &status)) {
        fileKept_ = status.kind != platform::FileKind::Missing;
        if (fileKept_)
            platform::reportDamagedFile(filePath, platform::Damage::Unreadable);
        return false;
    }
    if (!isKnownImage(image)) {
        // Another version's list is kept as it is; bytes of no list at all are damage.
        if (image.startsWith(QByteArray(kHiddenTitleMagic, kHiddenTitleMagicFamilySize))) {
            fileKept_ = true;
            return true;
        }
        fileKept_ = platform::reportDamagedFile(filePath, platform::Damage::NotItsFormat, 0).mustStay();
        return true;
    }
    records_ = fromImage(image).records_;
    int wholeRecords = count();
    if (const std::optional<platform::Damage> damage = damageOf(image, status.sizeBytes, wholeRecords)) {
        // The records past the count are whatever followed the list.
        while (records_.size() > wholeRecords)
            records_.removeLast();
        fileKept_ = platform::reportDamagedFile(filePath, *damage, count()).mustStay();
    }
    return true;
}

bool HiddenTitleList::write(const QString& filePath) const
{
    if (fileKept_)
        return !modified_;
    const QByteArray image = toImage();
    return platform::replaceFileContents(platform::encodeFileName(filePath).constData(), image.constData(),
        static_cast<std::size_t>(image.size()));
}

int HiddenTitleList::find(const QByteArray& localPath) const
{
    for (int i = 0; i < records_.size(); ++i) {
        const QByteArray& record = records_.at(i);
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
    // A path cut to its record would hide another book, or none.
    if (records_.size() >= kHiddenTitleCapacity || localPath.isEmpty()
        || !platform::pathFitsField(
            std::string_view(localPath.constData(), static_cast<std::size_t>(localPath.size())),
            kHiddenTitleRecordSize))
        return false;
    records_.append(localPath);
    modified_ = true;
    return true;
}

void HiddenTitleList::removeAt(int index)
{
    if (index >= 0 && index < records_.size()) {
        records_.removeAt(index);
        modified_ = true;
    }
}

void HiddenTitleList::clear()
{
    modified_ = modified_ || !records_.isEmpty();
    records_.clear();
}
