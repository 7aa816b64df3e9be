// What the record readers of the compiled main document share: the parse context, entry
// references, the record helpers and each record family's reader. Internal to the loader; every
// reader returns a DocStatus and reads only through a RecordCursor.
#pragma once

#include "reader/structured/document/MainDocumentLoader.h"
#include "reader/structured/document/RecordCursor.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// Nested conditions and inline blocks recurse; deeper nesting than this is refused as damage
// rather than risking the stack.
inline constexpr int kMaxNestingDepth = 32;
// Names of the text entry are held in fixed 80-byte fields by the rest of the system.
inline constexpr std::size_t kMaxTextEntryNameLength = 79;
inline constexpr std::size_t kMaxContainerNameLength = 255;
inline constexpr std::size_t kMaxBookInfoNameLength = 31;
// A variable's name and its 16-byte record header fit one 16384-byte chunk of the saved states.
inline constexpr std::size_t kMaxVariableNameLength = 16368;
inline constexpr std::size_t kMaxMimeTypeLength = 15;
inline constexpr std::size_t kMaxSourceEntryNameLength = 107;

struct ParseContext {
    DocumentRoot& root;
    EntrySource& source;
    BookEntry* entry = nullptr; // the entry whose page is parsed; null while loading the volume
    int depth = 0;
};

// Counts one level of nesting for as long as it lives; `tooDeep` once past the limit.
class NestingLevel {
public:
    explicit NestingLevel(ParseContext& context)
        : context_(context)
    {
        ++context_.depth;
    }
    ~NestingLevel() { --context_.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return context_.depth > kMaxNestingDepth; }

private:
    ParseContext& context_;
};

// A counted string naming a container entry, then a 32-bit offset into it.
struct EntryReference {
    std::string name;
    std::uint32_t offset = 0;
};
EntryReference readEntryReference(RecordCursor& cursor);
// A cursor on the record the reference points to, bounded by the referenced entry's bytes.
int openReference(ParseContext& context, const EntryReference& reference, RecordCursor& out);
// Opens the referenced record and checks its tag: `cursor` stands in its entry, `body` covers the
// record's fields.
int openReferencedRecord(ParseContext& context, const EntryReference& reference, std::uint16_t tag,
    RecordCursor& cursor, RecordBounds& bounds, RecordCursor& body);

// Opens the record at the cursor and checks its tag: kDocParseError when it does not fit or has
// another tag.
int expectRecord(RecordCursor& cursor, std::uint16_t tag, RecordBounds& bounds, RecordCursor& body);
// Passes over a record of the given tag by its length.
int skipRecord(RecordCursor& cursor, std::uint16_t tag);
// Reads the end byte of `body`: 0 continues right after it, anything else at the record's end.
int finishRecord(RecordCursor& outer, RecordCursor& body, const RecordBounds& bounds);

// The record of the given tag at the cursor, its fields read by `readBody(body)` (which returns a
// status); once they are read, its end byte (finishRecord). A record that is not there or has
// another tag is kDocParseError; a failure of `readBody` is returned as it is, the end unread.
template <typename ReadBody> int readRecord(RecordCursor& cursor, std::uint16_t tag, ReadBody&& readBody)
{
    RecordBounds bounds;
    RecordCursor body;
    if (expectRecord(cursor, tag, bounds, body) != kDocOk)
        return kDocParseError;
    const int status = readBody(body);
    return status == kDocOk ? finishRecord(cursor, body, bounds) : status;
}

// readRecord for a record that may hold records of its own kind: one level of nesting deeper
// while it is read, and refused as damage past the deepest nesting before anything is read.
template <typename ReadBody>
int readNestedRecord(ParseContext& context, RecordCursor& cursor, std::uint16_t tag, ReadBody&& readBody)
{
    NestingLevel level(context);
    if (level.tooDeep())
        return kDocParseError;
    return readRecord(cursor, tag, std::forward<ReadBody>(readBody));
}

// The record a reference points to, its tag checked (openReferencedRecord), its fields read by
// `readBody(body)`; nothing after them is read.
template <typename ReadBody>
int readReferencedRecord(
    ParseContext& context, const EntryReference& reference, std::uint16_t tag, ReadBody&& readBody)
{
    RecordCursor cursor;
    RecordBounds bounds;
    RecordCursor body;
    const int status = openReferencedRecord(context, reference, tag, cursor, bounds, body);
    return status == kDocOk ? readBody(body) : status;
}

// A decimal text as the format stores numbers: optional sign, digits; stops at the first other
// byte and saturates at the 32-bit range.
std::int32_t decimalValue(const std::string& text);

// Record 0x0131: the variables, appended to `list` (which is empty).
int readVariables(RecordCursor& cursor, VariableList& list);
// Record 0x0000: a colour, three components.
int readColourRecord(RecordCursor& cursor, std::array<std::uint8_t, 3>& colour);
// Record 0x0040: read and passed over.
int readEntryKindRecord(RecordCursor& cursor);
// The variable of that exact name in the globals (scope non-zero) or the parsed entry's list.
VariableRecord* findVariable(ParseContext& context, const std::string& name, bool global);

// The main entry and the content entry.
int readMainEntry(ParseContext& context, const std::vector<std::uint8_t>& bytes);
int readContentEntry(ParseContext& context, const std::vector<std::uint8_t>& bytes);
// Record 0x0184, at the cursor.
int readDisplayRecord(RecordCursor& cursor, DisplayRecord& record);

// Record 0x0183 of `context.entry`.
int readPageRecord(ParseContext& context, RecordCursor& cursor);
// Record 0x0201 of `context.entry`.
int readObjectsRecord(ParseContext& context, RecordCursor& cursor);
// Record 0x0209; `inObject` for the action list of an object's block. Nodes are appended to
// `list`, the value byte goes to `value`.
int readActionList(
    ParseContext& context, RecordCursor& cursor, bool inObject, NodeList& list, std::int32_t& value);
// Record 0x0206 outside an object: a conditional block node.
int readConditionalBlock(ParseContext& context, RecordCursor& cursor, NodePtr& out);
// Record 0x0207; `inObject` for the condition of an object's block. A condition that makes no
// node leaves `out` empty.
int readCondition(ParseContext& context, RecordCursor& cursor, bool inObject, NodePtr& out);
// One action record 0x0290..0x029E through its reference; a built node is appended to `list`.
int readActionRecord(ParseContext& context, RecordCursor& cursor, NodeList& list);
// The body of record 0x029E after its header; a mask node is appended to `list`.
int readMaskRecord(ParseContext& context, RecordCursor& outer, RecordCursor& body, const RecordBounds& bounds,
    NodeList& list);
