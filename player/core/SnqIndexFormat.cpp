// Scanning and composing the lines of an effect-picture index file.
#include "player/core/SnqIndexFormat.h"

#include <climits>
#include <cstring>

namespace {

// Cuts the bytes of an index file into lines, takes a start and a path from each, and composes
// such lines for writing. parseSnqIndex() hands each line to parseSnqIndexLine(), and a refused
// line is dropped without ending the scan. Blanks are six fixed byte values, so the high bytes of
// EUC-JP text never count as blank, whatever the locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number at `pos` (blanks and one sign before the digits); false without digits or
// outside int range. `pos` moves past the digits.
bool scanDecimal(const QByteArray& text, qsizetype& pos, int& value)
{
    const qsizetype size = text.size();
    while (pos < size && isBlank(text[pos]))
        ++pos;
    bool isNegative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
        isNegative = text[pos] == '-';
        ++pos;
    }
    const qsizetype firstDigit = pos;
    long long magnitude = 0;
    while (pos < size && text[pos] >= '0' && text[pos] <= '9') {
        magnitude = magnitude * 10 + (text[pos] - '0');
        // Checked at each digit, so a long run of digits cannot overflow the long long. One above
        // INT_MAX passes because it is the magnitude of INT_MIN; without a minus sign the range
        // test below refuses it.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++pos;
    }
    if (pos == firstDigit)
        return false;
    const long long signedValue = isNegative ? -magnitude : magnitude;
    if (signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

} // namespace

bool parseSnqIndexLine(const QByteArray& line, SnqIndexLine& entry)
{
    if (!line.startsWith(kSnqEntryPrefix))
        return false;
    qsizetype pos = qsizetype(std::strlen(kSnqEntryPrefix));
    int start = 0;
    if (!scanDecimal(line, pos, start))
        return false;
    // One separator character of any kind, then a token of non-blank bytes.
    if (pos >= line.size())
        return false;
    // The separator is not examined: in "#SNQINF:12x" it is the x, and the line fails for want of
    // a token.
    ++pos;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    const qsizetype tokenStart = pos;
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    if (pos == tokenStart)
        return false;

    // The token only proves that something follows the number. After a TAB the path may hold
    // spaces, as in "a b.png"; without any TAB it would end at "a".
    const qsizetype lastTab = line.lastIndexOf('\t');
    QByteArray path = lastTab >= 0 ? line.mid(lastTab + 1) : line.mid(tokenStart, pos - tokenStart);
    if (path.isEmpty() || path.size() > kSnqMaxPathBytes)
        return false;
    // Written only after every check, so a refused line leaves the caller's entry untouched.
    entry.start = start;
    entry.path = path;
    return true;
}

QVector<SnqIndexLine> parseSnqIndex(const QByteArray& data)
{
    QVector<SnqIndexLine> entries;
    qsizetype lineStart = 0;
    while (lineStart < data.size()) {
        qsizetype lineEnd = data.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? data.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = data.size();
        qsizetype length = lineEnd - lineStart;
        if (length > 0 && data[lineStart + length - 1] == '\r')
            --length;
        SnqIndexLine entry;
        if (length <= kSnqMaxLineBytes && parseSnqIndexLine(data.mid(lineStart, length), entry))
            entries.append(entry);
        lineStart = next;
    }
    return entries;
}

bool isWritableSnqPath(const QByteArray& path)
{
    // parseSnqIndex() takes a carriage return before the line feed for part of the line end, so a
    // path ending in one would come back shorter.
    if (path.isEmpty() || path.size() > kSnqMaxPathBytes || path.endsWith('\r'))
        return false;
    bool hasNonBlank = false;
    for (const char c : path) {
        // A line feed would split the entry, and a TAB would move the start of the path: "a\tb"
        // would be read back as "b".
        if (c == '\n' || c == '\t' || c == '\0')
            return false;
        hasNonBlank = hasNonBlank || !isBlank(c);
    }
    // A path of blanks alone would give the reader no token, and it would skip the line.
    return hasNonBlank;
}

QByteArray snqIndexHeader()
{
    return QByteArray(kSnqMagic) + '\n';
}

QByteArray formatSnqIndexLine(int start, const QByteArray& path)
{
    return QByteArray(kSnqEntryPrefix) + QByteArray::number(start) + '\t' + path + '\n';
}
