// The small records and fields that every part of the compiled main document uses: record
// headers and end bytes, entry references, decimal numbers, variables, colours and the entry
// kind record.
#include "reader/structured/document/DocumentParsing.h"

#include <limits>

EntryReference readEntryReference(RecordCursor& cursor)
{
    EntryReference reference;
    reference.name = cursor.countedString();
    reference.offset = cursor.u32();
    return reference;
}

int expectRecord(RecordCursor& cursor, std::uint16_t tag, RecordBounds& bounds, RecordCursor& body)
{
    if (!cursor.openRecord(bounds, body) || bounds.tag != tag) {
        cursor.fail();
        return kDocParseError;
    }
    return kDocOk;
}

int skipRecord(RecordCursor& cursor, std::uint16_t tag)
{
    RecordBounds bounds;
    RecordCursor body;
    const int status = expectRecord(cursor, tag, bounds, body);
    if (status != kDocOk)
        return status;
    cursor.seek(bounds.end);
    return cursor.ok() ? kDocOk : kDocParseError;
}

int finishRecord(RecordCursor& outer, RecordCursor& body, const RecordBounds& bounds)
{
    const std::uint8_t endByte = body.u8();
    if (!body.ok())
        return kDocParseError;
    // A non-zero end byte announces fields this reader does not know: leave them by the length.
    outer.seek(endByte == 0 ? body.position() : bounds.end);
    return outer.ok() ? kDocOk : kDocParseError;
}

std::int32_t decimalValue(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

int readVariables(RecordCursor& cursor, VariableList& list)
{
    RecordBounds bounds;
    RecordCursor body;
    if (expectRecord(cursor, 0x0131, bounds, body) != kDocOk)
        return kDocParseError;
    // @6: u32 count; per variable a counted name, a counted decimal initial value and the state
    // byte (5 bytes at least); then one byte that is passed over.
    const std::uint32_t count = body.u32();
    if (!body.ok() || count > body.remaining() / 5)
        return kDocParseError;
    VariableList read;
    read.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        VariableRecord variable;
        variable.name = body.countedString();
        const std::string initial = body.countedString();
        variable.kind = body.u8();
        if (!body.ok() || variable.name.size() > kMaxVariableNameLength)
            return kDocParseError;
        variable.initialValue = decimalValue(initial);
        variable.currentValue = variable.initialValue;
        read.push_back(std::move(variable));
    }
    body.skip(1);
    if (!body.ok())
        return kDocParseError;
    cursor.seek(body.position());
    list = std::move(read);
    return cursor.ok() ? kDocOk : kDocParseError;
}

int readColourRecord(RecordCursor& cursor, std::array<std::uint8_t, 3>& colour)
{
    return readRecord(cursor, 0x0000, [&](RecordCursor& body) -> int {
        // @6: flags; @7: one byte; @8: the value. Flag 0x40: the value stands for all three
        // components, else two more follow.
        const std::uint8_t flags = body.u8();
        body.skip(1);
        const std::uint8_t first = body.u8();
        if ((flags & 0x40) != 0) {
            colour = { first, first, first };
        } else {
            const std::uint8_t second = body.u8();
            const std::uint8_t third = body.u8();
            colour = { first, second, third };
        }
        return kDocOk;
    });
}

int readEntryKindRecord(RecordCursor& cursor)
{
    return readRecord(cursor, 0x0040, [&](RecordCursor& body) -> int {
        // @6: kind; one byte; kind 1: a counted string; two bytes; end byte.
        const std::uint8_t kind = body.u8();
        body.skip(1);
        if (kind == 1)
            body.countedString();
        body.skip(2);
        return kDocOk;
    });
}

VariableRecord* findVariable(ParseContext& context, const std::string& name, bool global)
{
    VariableList* list = nullptr;
    if (global)
        list = &context.root.globals;
    else if (context.entry != nullptr && context.entry->variablesRead)
        list = &context.entry->record.objectStates;
    if (list == nullptr)
        return nullptr;
    for (VariableRecord& variable : *list) {
        if (variable.name == name)
            return &variable;
    }
    return nullptr;
}
