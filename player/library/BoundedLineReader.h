// Line-by-line reading of the library's text files (and of playlists other programs wrote) with
// a cap on the line length. A line is the bytes up to LF without the LF, or the bytes up to the
// end of the data for a last line without LF. A line longer than the cap is skipped whole and
// reported as such, so that no piece of it is ever taken for a line of its own. Memory grows with
// the lines read, not with the cap. Qt thread only.
#pragma once

#include <QByteArray>

class QIODevice;

class BoundedLineReader {
public:
    enum class Result {
        Line, // `line` holds the next line
        Overlong, // the next line was longer than the cap and has been skipped
        End, // no more data
    };

    // Reads from the device's current position; `maxLineBytes` counts the line without its LF.
    BoundedLineReader(QIODevice& device, int maxLineBytes);

    Result next(QByteArray& line);

private:
    // The next piece of a line into chunk_: its length without the LF (-1 at the end of the
    // data), and whether the LF ended it.
    qsizetype readPiece(bool& isEnded);

    QIODevice& device_;
    int maxLineBytes_;
    QByteArray chunk_;
};
