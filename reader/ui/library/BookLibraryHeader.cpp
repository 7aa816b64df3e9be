// Titles and authors of the listed books: the first lines of a plain-text book (Shift_JIS), or
// the book information of a structured book.
#include "reader/engine/EngineView.h"
#include "reader/ui/library/BookLibrary.h"

#include "reader/ui/library/BookLibraryStructuredInfo.h"

#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/ShiftJis.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/LocalFiles.h"

#include <cstring>

namespace {

const QByteArray kFullWidthSpace("\x81\x40", 2);
const QByteArray kTwoFullWidthSpaces("\x81\x40\x81\x40", 4);
const QByteArray kContentsLine("\x96\xda\x81\x40\x8e\x9f", 6); // "目　次"
const QByteArray kCopyrightPrefix("(C)");

const std::uint8_t* bytesOf(const QByteArray& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.constData());
}

// Skips leading half-width and full-width spaces.
QByteArray skipLeadingSpaces(const QByteArray& line)
{
    int at = 0;
    while (at < line.size()) {
        if (line[at] == ' ')
            at += 1;
        else if (line.mid(at, 2) == kFullWidthSpace)
            at += 2;
        else
            break;
    }
    return line.mid(at);
}

// Index of `needle` in `text` starting on a character boundary, or -1.
int indexOnCharBoundary(const QByteArray& text, const QByteArray& needle)
{
    int at = 0;
    while (at + needle.size() <= text.size()) {
        if (text.mid(at, needle.size()) == needle)
            return at;
        at += isSjisLeadByte(static_cast<std::uint8_t>(text[at])) ? 2 : 1;
    }
    return -1;
}

// The field rules: at most 127 bytes; a field of exactly 127 bytes loses its last character
// (two bytes when a double-byte character starts at 125), so that none ends split; empty -> " ".
QByteArray finishField(QByteArray field)
{
    field.truncate(kHeaderFieldBytes);
    if (field.size() == kHeaderFieldBytes)
        field.truncate(isLeadByteAt(bytesOf(field), kHeaderFieldBytes - 2) ? kHeaderFieldBytes - 2
                                                                           : kHeaderFieldBytes - 1);
    if (field.isEmpty())
        field = " ";
    return field;
}

// Lines split at CR, a CR LF counting as one break.
QList<QByteArray> splitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

StructuredBookInfoReader structuredInfoReader = nullptr;

} // namespace

void setStructuredBookInfoReader(StructuredBookInfoReader reader)
{
    structuredInfoReader = reader;
}

bool readStructuredBookInfo(const QString& path, QString& title, QString& author, bool& hasUserData)
{
    return structuredInfoReader && structuredInfoReader(path, title, author, hasUserData);
}

PlainBookHeader parsePlainBookHeader(QByteArray head)
{
    head.truncate(kHeaderReadBytes);
    // A 0 byte ends the text, as it would for the engine.
    const int nul = head.indexOf('\0');
    if (nul >= 0)
        head.truncate(nul);
    if (endsWithBareLf(bytesOf(head), static_cast<std::size_t>(head.size())))
        lfToCr(reinterpret_cast<std::uint8_t*>(head.data()), static_cast<std::size_t>(head.size()));

    QByteArray title;
    QByteArray author;
    int found = 0;
    for (const QByteArray& raw : splitLines(head)) {
        const QByteArray line = skipLeadingSpaces(raw);
        if (line.isEmpty())
            continue;
        if (found++ == 0) {
            title = line;
        } else {
            author = line;
            break;
        }
    }
    const QByteArray authorCut = author.left(kHeaderFieldBytes);
    if (authorCut == kContentsLine || authorCut.startsWith(kCopyrightPrefix)) {
        const int split = indexOnCharBoundary(title, kTwoFullWidthSpaces);
        if (split >= 0) {
            author = skipLeadingSpaces(title.mid(split + kTwoFullWidthSpaces.size()));
            title = title.left(split);
        }
    }
    return { finishField(title), finishField(author) };
}

bool BookLibrary::isStructuredPath(const QString& path)
{
    return path.right(4).toLower() == QLatin1String(".tlf");
}

bool BookLibrary::isInRecentBooks(const QString& path)
{
    if (!viewerSettings())
        return false;
    const QByteArray local = platform::encodeFileName(path);
    for (const RecentBookEntry& entry : viewerSettings()->recentBooks) {
        const std::size_t length = ::strnlen(entry.path, sizeof entry.path);
        if (length == 0)
            break;
        if (static_cast<int>(length) == local.size()
            && strnCaseDiffer(entry.path, local.constData(), local.size()) == 0)
            return true;
    }
    return false;
}

bool BookLibrary::readBookHeader(const QString& path, BookListEntry& entry)
{
    entry.headerTried = true;
    if (isStructuredPath(path)) {
        entry.flags &= ~kEntryHasReadingRecord;
        QString title;
        QString author;
        bool hasUserData = false;
        if (!readStructuredBookInfo(path, title, author, hasUserData))
            return false;
        entry.title = title;
        entry.author = author;
        entry.flags |= kEntryInfoRead;
        if (hasUserData)
            entry.flags |= kEntryHasReadingRecord;
        return true;
    }
    if (isInRecentBooks(path))
        entry.flags |= kEntryHasReadingRecord;
    else
        entry.flags &= ~kEntryHasReadingRecord;
    // Only a regular file is read (a FIFO named like a book would block the list).
    QByteArray head;
    if (!platform::readRegularFile(platform::encodeFileName(path).constData(), kHeaderReadBytes, head))
        return false;
    const PlainBookHeader header = parsePlainBookHeader(head);
    entry.title = sjisToString(header.title.constData());
    entry.author = sjisToString(header.author.constData());
    entry.flags |= kEntryInfoRead;
    return true;
}
