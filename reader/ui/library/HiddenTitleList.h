// The titles a user has hidden from the book list, and their file ("lumenReaderH" in the home
// folder). Layout, little-endian:
//   @0    8 bytes  "TTH1.00" and its terminating 0
//   @8    u32      count as written
//   @12   count records of 257 bytes: a local 8-bit path, 0-terminated and 0-padded
// At most 128 records (12 + 128 x 257 = 32908 bytes; bytes past that are not read). An image is
// decoded by its size: a file with another magic, or shorter than 12 bytes, reads as an empty
// list; a partial last record is dropped. Reading a file also checks it against its count: one
// that is shorter (cut), longer (bytes after the list: only the counted records are kept) or
// larger than any list is damaged, and so is one that does not begin with "TTH" at all (nothing
// of it is kept); a damaged file is reported (platform/DamagedFiles.h), its copy kept beside it.
// A file this program cannot read, or of another layout (another version's magic), is kept as it
// is: the list is empty for the run and nothing is written over the file (the same for a damaged
// file of which no copy could be kept).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

inline constexpr char kHiddenTitleMagic[] = "TTH1.00";
inline constexpr int kHiddenTitleMagicSize = 8;
// "TTH": the magics of every version of the list.
inline constexpr int kHiddenTitleMagicFamilySize = 3;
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

    // True when `image` is a file of this layout (or the beginning of one, or empty): one this
    // program may write over. Another magic is a file it does not know.
    static bool isKnownImage(const QByteArray& image);

    // Reads the file; true when it was read. A missing file gives an empty list; so does a file
    // that is there but cannot be read (no permission, an I/O error, a folder or a FIFO in its
    // place) or that is of another layout, which is then kept (isFileKept).
    bool read(const QString& filePath);
    // Writes the file atomically, through a symbolic link and keeping the file's permission bits;
    // false (the file left as it was) when that failed. While the file read is kept, nothing is
    // written: true when the list is unchanged since (nothing is lost), else false.
    bool write(const QString& filePath) const;
    // The file last read is one this program must not write over.
    bool isFileKept() const { return fileKept_; }
    // The list was changed since it was read.
    bool isModified() const { return modified_; }

    int count() const { return static_cast<int>(records_.size()); }
    const QByteArray& at(int index) const { return records_.at(index); }
    // Index of the first record equal to `localPath` ignoring ASCII case, or -1.
    int find(const QByteArray& localPath) const;
    // Appends a path; false when the list is full, the path empty, or longer than a record holds
    // (256 bytes): a path cut to fit would hide another book.
    bool add(const QByteArray& localPath);
    void removeAt(int index);
    void clear();

private:
    QList<QByteArray> records_;
    bool fileKept_ = false;
    bool modified_ = false;
};
