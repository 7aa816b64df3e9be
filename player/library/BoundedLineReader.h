// Line-by-line reading of the library's text files (and of playlists other programs wrote) with
// a cap on the line length. A line is the bytes up to LF without the LF, or the bytes up to the
// end of the data for a last line without LF. A line longer than the cap is skipped whole and
// reported as such, so that no piece of it is ever taken for a line of its own. Memory grows with
// the lines read, not with the cap: the device is read in blocks into one buffer of fixed size
// (reads ahead of the lines given, so the device is the reader's to the end). A reader may also
// stop at a number of bytes: a file larger than its format can be is read no further than that,
// and the line the bound cuts is not given. Qt thread only.
#pragma once

#include "platform/DamagedFiles.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class QIODevice;

class BoundedLineReader {
public:
    enum class Result {
        Line, // `line` holds the next line
        Overlong, // the next line was longer than the cap and has been skipped
        End, // no more data, or the byte bound reached
    };

    // Reads from the device's current position; `maxLineBytes` counts the line without its LF.
    // With `maxBytes` of 0 or more, no more than that many bytes are read.
    BoundedLineReader(QIODevice& device, int maxLineBytes, qint64 maxBytes = -1);

    Result next(QByteArray& line);
    // After a Line: whether it ended at the end of the data, without LF.
    bool isUnended() const { return isUnended_; }
    // Whether the reading stopped at the byte bound with data beyond it.
    bool isAtBound() const { return isAtBound_; }

private:
    // The next block of the device into buffer_; false at the end of the data or at the bound.
    bool fill();

    QIODevice& device_;
    int maxLineBytes_;
    qint64 maxBytes_;
    qint64 bytesRead_ = 0;
    bool isDataEnded_ = false;
    bool isUnended_ = false;
    bool isAtBound_ = false;
    QByteArray buffer_;
    qsizetype start_ = 0; // the bytes of buffer_ not yet given
    qsizetype end_ = 0;
};

// What the reading of a file of lines that the program saves met, and the damage that makes of
// it. Every save ends each line with LF: a last line without one was cut short when it begins as
// an entry does, and is bytes after the entries when it does not.
struct SavedLines {
    enum class LastLine {
        Ended, // the data ended with a LF (or held nothing)
        EntryCut, // a last line without LF that begins as an entry
        Junk, // a last line without LF that no entry begins with
    };
    int entries = 0; // lines taken
    int skipped = 0; // lines that are no entry
    int skippedAfterEntries = 0; // of those, the ones after the last entry (all when none)
    LastLine lastLine = LastLine::Ended;
    bool isTooLarge = false; // read no further than its format's largest size

    // Counts a line read: taken as an entry, or skipped as none.
    void count(bool taken)
    {
        if (taken) {
            ++entries;
            skippedAfterEntries = 0;
        } else {
            ++skipped;
            ++skippedAfterEntries;
        }
    }

    // Nothing for a whole file. Larger than it can be, whatever else; nothing of it taken and
    // something wrong: not of its format; lines that are no entry before an entry: data between
    // its entries; then data after its last entry; then a last entry cut short.
    std::optional<platform::Damage> damage() const;
};
