// The text of an effect-picture index file (".snq"): a first line "#SNQTVXVGA", then one line
// "#SNQINF:<start>\t<path>" per picture, each ended by a line feed, the paths in EUC-JP bytes.
// Here the lines are split, scanned and composed as bytes; where the file lives, how the paths
// are resolved and the pictures loaded is EffectImageStore's business. Any thread; no state.
//
// What a reader accepts:
// - A line is the bytes up to a line feed, without it (and without one carriage return before
//   it); a last line without a line feed counts whole. A line longer than kSnqMaxLineBytes is
//   skipped whole, so that no piece of it is ever taken for a line of its own.
// - Only lines starting "#SNQINF:" are used; the first line is never compared with the magic.
// - After that prefix: a decimal number (blanks before it and a sign allowed, within int range),
//   one separator character, then a token of at least one non-blank byte; else the line is
//   skipped.
// - The path is the text after the line's last TAB, or the token when the line has no TAB. An
//   empty path, or one longer than kSnqMaxPathBytes, is skipped: it cannot name a picture.
#pragma once

#include <QByteArray>
#include <QVector>

inline constexpr char kSnqMagic[] = "#SNQTVXVGA";
inline constexpr char kSnqEntryPrefix[] = "#SNQINF:";
inline constexpr int kSnqMaxLineBytes = 4095;
inline constexpr int kSnqMaxPathBytes = 500;
// Index files are read up to this size; lines beyond it are not seen.
inline constexpr int kSnqMaxFileBytes = 1 << 20;

struct SnqIndexLine {
    int start = 0; // seconds
    QByteArray path; // as written, EUC-JP

    bool operator==(const SnqIndexLine& other) const { return start == other.start && path == other.path; }
};

// One line (without its line end); false when it is not an entry line the reader accepts.
bool parseSnqIndexLine(const QByteArray& line, SnqIndexLine& entry);
// Every accepted entry line of an index file's bytes, in file order.
QVector<SnqIndexLine> parseSnqIndex(const QByteArray& data);

// Whether a path can be written so that a reader gets it back unchanged: not empty, at most
// kSnqMaxPathBytes, holding a non-blank byte, and no line feed, TAB or NUL, nor a carriage return
// at its end.
bool isWritableSnqPath(const QByteArray& path);
// The first line, with its line feed.
QByteArray snqIndexHeader();
// "#SNQINF:<start>\t<path>\n"; the caller has checked the path with isWritableSnqPath.
QByteArray formatSnqIndexLine(int start, const QByteArray& path);
