// An entry's page: the page record (0x0183), its content (0x0310) with the text segments in
// place (0x0311) or by reference (0x0312, 0x0313, 0x0314) and their anchors, and the entry's
// variables, kept from the first parse on.
#include "reader/structured/document/DocumentParsing.h"

#include <limits>

namespace {

constexpr std::uint64_t kMaxAnchorOffset = std::uint64_t(std::numeric_limits<std::int32_t>::max());

// The segment holding `offset`, searched among segments 1 to n-1 as the text window does; -1
// when none holds it.
std::int16_t segmentHolding(const std::vector<ContentSegment>& segments, std::int64_t offset)
{
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const ContentSegment& segment = segments[i];
        if (offset >= std::int64_t(segment.start) && offset < std::int64_t(segment.start) + segment.length)
            return std::int16_t(i);
    }
    return -1;
}

void addAnchor(BookEntry& entry, const DocId& id, std::uint32_t start, std::uint32_t end)
{
    EntryAnchor anchor;
    anchor.id = id;
    anchor.start = std::int32_t(start);
    anchor.end = std::int32_t(end);
    anchor.startSegment = segmentHolding(entry.segments, start);
    anchor.endSegment = segmentHolding(entry.segments, end);
    // A second anchor of the same id is not added.
    entry.addAnchor(anchor);
}

// The entry's text length: where its last segment ends, which must be a 32-bit offset.
int setTextLength(BookEntry& entry)
{
    const ContentSegment& last = entry.segments.back();
    const std::uint64_t end = std::uint64_t(last.start) + last.length;
    if (end > std::numeric_limits<std::uint32_t>::max())
        return kDocParseError;
    entry.textLength = std::uint32_t(end);
    return kDocOk;
}

int readSegmentsInPlace(
    BookEntry& entry, RecordCursor& cursor, RecordCursor& body, const RecordBounds& bounds)
{
    // @6: u16 n (0: nothing to read); n x (u32 first, u32 last, counted prefix, counted suffix);
    // u16 m; m x (id, u32 start, u32 end); end byte.
    const std::uint16_t count = body.u16();
    if (!body.ok())
        return kDocParseError;
    if (count == 0)
        return kDocNothing;
    if (count > body.remaining() / 12)
        return kDocParseError;
    std::vector<ContentSegment> segments;
    segments.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        ContentSegment segment;
        segment.start = body.u32();
        const std::uint32_t last = body.u32();
        segment.prefix = body.countedString();
        segment.suffix = body.countedString();
        if (!body.ok())
            return kDocParseError;
        // A segment ending before it starts, or longer than 32 bits can count, is damage.
        if (last < segment.start || last - segment.start == std::numeric_limits<std::uint32_t>::max())
            return kDocParseError;
        segment.length = last - segment.start + 1;
        segments.push_back(std::move(segment));
    }
    entry.segments = std::move(segments);
    if (setTextLength(entry) != kDocOk)
        return kDocParseError;
    const std::uint16_t anchors = body.u16();
    if (!body.ok() || anchors > body.remaining() / 14)
        return kDocParseError;
    for (std::uint16_t i = 0; i < anchors; ++i) {
        const DocId id = body.id();
        const std::uint32_t start = body.u32();
        const std::uint32_t end = body.u32();
        if (!body.ok() || start > kMaxAnchorOffset || end > kMaxAnchorOffset)
            return kDocParseError;
        addAnchor(entry, id, start, end);
    }
    return finishRecord(cursor, body, bounds);
}

int readReferencedAnchors(ParseContext& context, const EntryReference& reference)
{
    return readReferencedRecord(context, reference, 0x0314, [&](RecordCursor& body) -> int {
        // @6: u16 count; count x (4 bytes of name, u32 offset); the id is "CR" and the name.
        const std::uint16_t count = body.u16();
        if (!body.ok() || count > body.remaining() / 8)
            return kDocParseError;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::string name = body.bytes(4);
            const std::uint32_t offset = body.u32();
            if (!body.ok() || offset >= kMaxAnchorOffset)
                return kDocParseError;
            DocId id = blankId();
            id[0] = 'C';
            id[1] = 'R';
            std::copy(name.begin(), name.end(), id.begin() + 2);
            addAnchor(*context.entry, id, offset, offset + 1);
        }
        return kDocOk;
    });
}

int readSegmentTexts(
    ParseContext& context, const std::string& entryName, std::uint32_t offset, ContentSegment& segment)
{
    const EntryReference reference { entryName, offset };
    return readReferencedRecord(context, reference, 0x0313, [&](RecordCursor& body) -> int {
        // @6: counted prefix; counted suffix. Wrapped in a root element so that a segment parses
        // by itself.
        const std::string prefix = body.countedString();
        const std::string suffix = body.countedString();
        if (!body.ok())
            return kDocParseError;
        segment.prefix = "<t>" + prefix;
        segment.suffix = suffix + "</t>";
        return kDocOk;
    });
}

int readSegmentsByReference(
    ParseContext& context, RecordCursor& cursor, RecordCursor& body, const RecordBounds& bounds)
{
    BookEntry& entry = *context.entry;
    // @6: counted name of the entry holding the 0x0313 records; 4 bytes; u16 n; n x (u32 start,
    // u32 offset of its 0x0313, flag); u32 last byte offset; entry reference to 0x0314. No end
    // byte: reading goes on at the record's end.
    const std::string textsEntry = body.countedString();
    body.skip(4);
    const std::uint16_t count = body.u16();
    if (!body.ok())
        return kDocParseError;
    if (count == 0)
        return kDocNothing;
    if (count > body.remaining() / 9)
        return kDocParseError;
    std::vector<ContentSegment> segments(count);
    std::vector<std::uint32_t> textOffsets(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        segments[i].start = body.u32();
        textOffsets[i] = body.u32();
        segments[i].flag = body.u8();
    }
    const std::uint32_t last = body.u32();
    const EntryReference anchors = readEntryReference(body);
    if (!body.ok())
        return kDocParseError;
    // Each segment runs to the next one's start, the last one to the last byte: out of order,
    // a length would be negative.
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t end = i + 1 < count ? segments[i + 1].start : last;
        if (end < segments[i].start)
            return kDocParseError;
        if (i + 1 < count) {
            segments[i].length = end - segments[i].start;
        } else {
            if (end - segments[i].start == std::numeric_limits<std::uint32_t>::max())
                return kDocParseError;
            segments[i].length = end - segments[i].start + 1;
        }
        const int status = readSegmentTexts(context, textsEntry, textOffsets[i], segments[i]);
        if (status != kDocOk)
            return status;
    }
    entry.segments = std::move(segments);
    if (setTextLength(entry) != kDocOk)
        return kDocParseError;
    const int status = readReferencedAnchors(context, anchors);
    if (status != kDocOk)
        return status;
    cursor.seek(bounds.end);
    return cursor.ok() ? kDocOk : kDocParseError;
}

int readPageContent(ParseContext& context, const EntryReference& reference)
{
    return readReferencedRecord(context, reference, 0x0310, [&](RecordCursor& body) -> int {
        // @6: counted string (not used); entry reference naming the text entry; counted string
        // (not used); 0x0030 (skipped); 0x0040; 0x0311 or 0x0312; 0x0004 (skipped); a byte,
        // non-zero: a counted string and an entry reference (not used).
        body.countedString();
        const EntryReference text = readEntryReference(body);
        if (!body.ok() || text.name.size() > kMaxTextEntryNameLength)
            return kDocParseError;
        context.entry->textEntryName = text.name;
        body.countedString();
        if (!body.ok() || skipRecord(body, 0x0030) != kDocOk || readEntryKindRecord(body) != kDocOk)
            return kDocParseError;
        RecordBounds segmentBounds;
        RecordCursor segmentBody;
        if (!body.openRecord(segmentBounds, segmentBody))
            return kDocParseError;
        int status = kDocParseError;
        if (segmentBounds.tag == 0x0311)
            status = readSegmentsInPlace(*context.entry, body, segmentBody, segmentBounds);
        else if (segmentBounds.tag == 0x0312)
            status = readSegmentsByReference(context, body, segmentBody, segmentBounds);
        if (status != kDocOk)
            return status;
        if (skipRecord(body, 0x0004) != kDocOk)
            return kDocParseError;
        if (body.u8() != 0) {
            body.countedString();
            readEntryReference(body);
        }
        return body.ok() ? kDocOk : kDocParseError;
    });
}

// The entry's variables are read once: a later parse reads the record the same way (so that it
// ends where the first parse did) and keeps the list and its values. The states the user data
// brought before the first parse give their values to the variables of the same name.
int readEntryVariables(BookEntry& entry, RecordCursor& cursor)
{
    VariableList variables;
    const int status = readVariables(cursor, variables);
    if (status != kDocOk || entry.variablesRead)
        return status;
    for (const ObjectState& pending : entry.record.objectStates) {
        for (VariableRecord& variable : variables) {
            if (variable.name == pending.name)
                variable.currentValue = pending.currentValue;
        }
    }
    entry.record.objectStates = std::move(variables);
    entry.variablesRead = true;
    return kDocOk;
}

} // namespace

int readPageRecord(ParseContext& context, RecordCursor& cursor)
{
    BookEntry& entry = *context.entry;
    RecordBounds bounds;
    RecordCursor body;
    if (expectRecord(cursor, 0x0183, bounds, body) != kDocOk)
        return kDocParseError;
    // @6: id (not used); entry reference to 0x0310; counted string (not used); a byte, 0: a
    // colour record follows (not kept); the entry type; 0x0030, 0x0050 (skipped); 0x0131; 0x0201.
    body.skip(kIdLength);
    const EntryReference content = readEntryReference(body);
    body.countedString();
    if (!body.ok())
        return kDocParseError;
    int status = readPageContent(context, content);
    if (status != kDocOk)
        return status;
    if (body.u8() == 0) {
        std::array<std::uint8_t, 3> colour {};
        if (readColourRecord(body, colour) != kDocOk)
            return kDocParseError;
    }
    const std::uint8_t type = body.u8();
    if (!body.ok())
        return kDocParseError;
    entry.entryType = type;
    if (skipRecord(body, 0x0030) != kDocOk || skipRecord(body, 0x0050) != kDocOk)
        return kDocParseError;
    status = readEntryVariables(entry, body);
    if (status != kDocOk)
        return status;
    return readObjectsRecord(context, body);
}
