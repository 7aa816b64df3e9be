// The titles a user has hidden from the book list, and their file ("lumenReaderH" in the home
// folder). Layout, little-endian:
//   @0    8 bytes  "TTH1.00" and its terminating 0
//   @8    u32      count as written; ignored on read (the file size gives the count)
//   @12   count records of 257 bytes: a local 8-bit path, 0-terminated and 0-padded
// At most 128 records (12 + 128 x 257 = 32908 bytes; bytes past that are not read). A file with
// another magic, or shorter than 12 bytes, reads as an empty list; a partial last record is dropped.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

inline constexpr char kHiddenTitleMagic[] = "TTH1.00";
inline constexpr int kHiddenTitleMagicSize = 8;
inline constexpr int kHiddenTitleHeaderSize = 12;
inline constexpr int kHiddenTitleRecordSize = 257;
inline constexpr int kHiddenTitleCapacity = 128;
inline constexpr int kHiddenTitleFileLimit
    = kHiddenTitleHeaderSize + kHiddenTitleCapacity * kHiddenTitleRecordSize;
inline constexpr char kHiddenTitleFileName[] = "/lumenReaderH";

class HiddenTitleList {
public:
    // Decodes a file image. Every record ends at its first 0 byte, and at the latest after 256
    // bytes, whatever the file holds.
    static HiddenTitleList fromImage(const QByteArray& image);
    // The file image: header and count records.
    QByteArray toImage() const;

    // Reads the file (a missing or malformed file gives an empty list); false when unreadable.
    bool read(const QString& filePath);
    // Writes the file atomically; false (the file left as it was) when that failed.
    bool write(const QString& filePath) const;

    int count() const { return static_cast<int>(records_.size()); }
    const QByteArray& at(int index) const { return records_.at(index); }
    // Index of the first record equal to `localPath` ignoring ASCII case, or -1.
    int find(const QByteArray& localPath) const;
    // Appends a path (cut to 256 bytes); false when the list is full or the path empty.
    bool add(const QByteArray& localPath);
    void removeAt(int index);
    void clear() { records_.clear(); }

private:
    QList<QByteArray> records_;
};
