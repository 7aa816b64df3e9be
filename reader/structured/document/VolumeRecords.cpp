// The records read at open: the main entry (0x0100, 0x0110, 0x0120), and in the content entry
// the volume (0x0182) with its global variables, entry headers and display record, and the table
// of contents (0x0124).
#include "reader/structured/document/DocumentParsing.h"

#include <cstring>

namespace {

// The fewest bytes an entry header takes: id (6), an empty 0x0004 record (6), an empty counted
// string (2), an entry reference with an empty name (6) and the shortest 0x0040 record (11).
constexpr std::size_t kMinEntryHeaderBytes = 6 + 6 + 2 + 6 + 11;
// The fewest bytes a table-of-contents item takes: two empty counted strings, the target id and
// the flag byte.
constexpr std::size_t kMinTocItemBytes = 2 + 2 + 6 + 1;

int readEntryHeader(ParseContext& context, RecordCursor& cursor, BookEntry& entry)
{
    // id (6); record 0x0004 (skipped); counted string (not used); entry reference to the page
    // record 0x0183; record 0x0040.
    const DocId id = cursor.id();
    if (!cursor.ok())
        return kDocParseError;
    std::memcpy(entry.record.identifier, id.data(), kIdLength);
    if (skipRecord(cursor, 0x0004) != kDocOk)
        return kDocParseError;
    cursor.countedString();
    const EntryReference page = readEntryReference(cursor);
    if (!cursor.ok())
        return kDocParseError;
    // The page record must be there to be read later; its entry is read once and cached.
    RecordCursor pageCursor;
    const int status = openReference(context, page, pageCursor);
    if (status != kDocOk)
        return status;
    entry.pageEntryName = page.name;
    entry.pageOffset = page.offset;
    return readEntryKindRecord(cursor);
}

int readVolume(ParseContext& context, RecordCursor& cursor)
{
    return readRecord(cursor, 0x0182, [&](RecordCursor& body) -> int {
        // @6: flags; 0x80: 4 bytes follow; 0x40: 4 more.
        const std::uint8_t flags = body.u8();
        if ((flags & 0x80) != 0)
            body.skip(4);
        if ((flags & 0x40) != 0)
            body.skip(4);
        if (!body.ok() || skipRecord(body, 0x0130) != kDocOk)
            return kDocParseError;
        int status = readVariables(body, context.root.globals);
        if (status != kDocOk)
            return status;
        // The count sizes the entry table: it must fit the bytes that are left.
        const std::uint32_t count = body.u32();
        if (!body.ok() || count > body.remaining() / kMinEntryHeaderBytes)
            return kDocParseError;
        DocumentRoot& root = context.root;
        root.volume = std::make_unique<BookVolume>();
        root.currentVolumeIndex = 0;
        root.volume->entries.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto entry = std::make_unique<BookEntry>();
            std::memset(entry->record.identifier, ' ', kIdLength);
            entry->volume = root.volume.get();
            BookEntry& added = *entry;
            root.volume->entries.push_back(std::move(entry));
            status = readEntryHeader(context, body, added);
            if (status != kDocOk)
                return status;
        }
        if (body.peekU8() == 1) {
            body.skip(1);
            DisplayRecord display;
            status = readDisplayRecord(body, display);
            if (status != kDocOk)
                return status;
            root.displayRecord = std::move(display);
        }
        return kDocOk;
    });
}

int readTableOfContents(ParseContext& context, RecordCursor& cursor)
{
    return readRecord(cursor, 0x0124, [&](RecordCursor& body) -> int {
        // @6: u16 count; items; end byte.
        const std::uint16_t count = body.u16();
        if (!body.ok() || count > body.remaining() / kMinTocItemBytes)
            return kDocParseError;
        for (std::uint16_t i = 0; i < count; ++i) {
            // counted string (not used); counted title; target entry id; flag; with the flag 6 bytes
            // (not used) and the anchor id.
            TocItem item;
            body.countedString();
            item.title = body.countedString();
            item.targetEntryId = body.id();
            if (body.u8() != 0) {
                body.skip(6);
                item.anchorId = body.id();
            }
            if (!body.ok())
                return kDocParseError;
            context.root.toc.push_back(std::move(item));
        }
        return kDocOk;
    });
}

} // namespace

int readMainEntry(ParseContext& context, const std::vector<std::uint8_t>& bytes)
{
    RecordCursor cursor(bytes.data(), bytes.size());
    RecordBounds bounds;
    RecordCursor body;
    // 0x0100: counted string; 1 byte; two counted strings; entry reference naming the
    // book-information entry.
    if (expectRecord(cursor, 0x0100, bounds, body) != kDocOk)
        return kDocParseError;
    body.countedString();
    body.skip(1);
    body.countedString();
    body.countedString();
    const EntryReference info = readEntryReference(body);
    if (!body.ok() || info.name.size() > kMaxBookInfoNameLength)
        return kDocParseError;
    context.root.bookInfoEntryName = info.name;
    cursor.seek(bounds.end);
    if (skipRecord(cursor, 0x0110) != kDocOk)
        return kDocParseError;
    // 0x0120: 1 byte; entry reference naming the content entry.
    if (expectRecord(cursor, 0x0120, bounds, body) != kDocOk)
        return kDocParseError;
    body.skip(1);
    const EntryReference content = readEntryReference(body);
    if (!body.ok())
        return kDocParseError;
    context.root.contentEntryName = content.name;
    return kDocOk;
}

int readContentEntry(ParseContext& context, const std::vector<std::uint8_t>& bytes)
{
    RecordCursor cursor(bytes.data(), bytes.size());
    // 0x0181 wraps the rest: only its tag is tested, and reading goes on inside it.
    if (cursor.u16() != 0x0181)
        return kDocParseError;
    cursor.skip(4);
    if (!cursor.ok())
        return kDocParseError;
    const int status = readVolume(context, cursor);
    if (status != kDocOk)
        return status;
    return readTableOfContents(context, cursor);
}
