// The per-tune attribute store: play count, last play date, rate and comment of library tunes,
// keyed by the tune's absolute path, and the storage snapshot that the library rescan records.
// One store is held by value in GlobalObj; the music library reads it from and writes it to the
// attribute file (player/library/TuneAttributes.h). Qt thread only.
#pragma once

#include "plugins/api/MediaInfo.h"

#include <QString>
#include <QtGlobal>

#include <map>

// Entry counts and free sizes of the library sources at the last rescan, compared with the live
// storage to tell whether the library needs a rescan. Counts are -1 until a rescan records them.
struct StorageSnapshot {
    qint32 countInternal = -1;
    qint32 countWmp = -1; // the synchronisation (music) folder
    qint32 countCf = -1;
    qint32 countSd = -1;
    qint32 countOther = -1;
    quint64 freeInternal = 0; // free sizes in the storage layer's unit (KiB), 64 bits wide
    quint64 freeCf = 0;
    quint64 freeSd = 0;
    bool isCfPresent = false;
    bool isSdPresent = false;

    bool operator==(const StorageSnapshot& other) const;
    bool operator!=(const StorageSnapshot& other) const { return !(*this == other); }
};

// What the store asks of the player state it belongs to (GlobalObj implements it).
class TuneAttrContext {
public:
    // Whether the path is a key of the in-memory library.
    virtual bool isLibraryTune(const QString& path) const = 0;
    // Repaints the path's list item (when the browser shows an attribute column).
    virtual void refreshTuneItem(const QString& path) = 0;

protected:
    ~TuneAttrContext() = default;
};

class TuneAttrStore {
public:
    static constexpr int MaxRate = 5;

    // The rate clamped to 0..MaxRate, and the comment with every TAB, CR and LF made a blank: the
    // forms a record holds and its file line can keep.
    static unsigned char storableRate(qint64 rate);
    static QString storableComment(QString comment);

    // Without a context no tune counts as a library tune, so notePlayed() counts nothing.
    explicit TuneAttrStore(TuneAttrContext* context = nullptr);
    TuneAttrStore(const TuneAttrStore&) = delete;
    TuneAttrStore& operator=(const TuneAttrStore&) = delete;

    // The record of the path, or null. The pointer stays valid until that record is removed or
    // the store cleared (set() on an existing record writes into the same record).
    MusicInfo* get(const QString& path);
    const MusicInfo* get(const QString& path) const;
    // Inserts or replaces the path's record, with the storable rate and comment.
    void set(const QString& path, const MusicInfo& info);
    void remove(const QString& path);
    // Removes every record; the snapshot and the needs-load flag stay.
    void clear();
    // Counts one play of a library tune now (a first play makes a record with count 1 and rate
    // 0) and has its list item repainted; a tune outside the library counts nothing.
    void notePlayed(const QString& path);

    // Records in path order.
    const std::map<QString, MusicInfo>& records() const { return records_; }

    StorageSnapshot& snapshot() { return snapshot_; }
    const StorageSnapshot& snapshot() const { return snapshot_; }

    // Set until the attribute file has been read in this run. While it is set the store does not
    // hold the file's records, so the file must not be written from it.
    bool needsLoad() const { return needsLoad_; }
    void setNeedsLoad(bool needsLoad) { needsLoad_ = needsLoad; }

    // The attribute file's first line (without its LF): five counts, three free sizes and the two
    // presence flags (0 or 1), separated by TABs.
    QString headerText() const;
    // Reads a header line into the snapshot: numbers in the order headerText() writes them, each
    // after the first preceded by one separator character of any kind (white space before a
    // number is skipped too). Reading stops at the first item that is not a number of its kind
    // (a count outside 32 bits included); the fields after it keep their values, except the two
    // presence flags, which are false unless their numbers were read (non-zero is true).
    void parseHeader(const QString& line);

private:
    TuneAttrContext* context_;
    std::map<QString, MusicInfo> records_; // map nodes never move, so get() pointers stay valid
    StorageSnapshot snapshot_;
    bool needsLoad_ = true;
};
