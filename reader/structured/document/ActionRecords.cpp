// Action records (0x0290..0x029E) that an action list references: objects (0x0292), jumps
// (0x0299), object displays (0x029A) and assignments (0x029B) become nodes, masks (0x029E) are
// read by their own reader, and the other action records are passed over by their length.
#include "reader/structured/document/DocumentParsing.h"

namespace {

int readObjectAction(ParseContext& context, RecordCursor& body, NodeList& list)
{
    // counted text; one byte (not used); type; id; type 2: second id; entry reference (type 1:
    // the object's source record); 4 bytes (not used).
    auto node = std::make_unique<ObjectNode>();
    node->text = body.countedString();
    body.skip(1);
    node->type = body.u8();
    node->id = body.id();
    if (node->type == 2)
        node->secondId = body.id();
    const EntryReference source = readEntryReference(body);
    body.skip(4);
    if (!body.ok())
        return kDocParseError;
    if (node->type == 1) {
        const int status = objectSource(
            context.root, context.source, source.name, source.offset, node->mimeType, node->sourceEntry);
        if (status != kDocOk)
            return status;
    }
    list.push_back(std::move(node));
    return kDocOk;
}

int readJump(RecordCursor& body, NodeList& list)
{
    // counted text; flag, non-zero: a counted target text, else the target entry id and an
    // entry reference (not used); flag, non-zero: the anchor id; type (2: 6 bytes follow, not
    // used); 2 bytes (not used).
    auto node = std::make_unique<JumpNode>();
    node->text = body.countedString();
    if (body.u8() != 0) {
        node->targetText = body.countedString();
    } else {
        node->targetEntryId = body.id();
        readEntryReference(body);
    }
    if (body.u8() != 0)
        node->anchorId = body.id();
    node->type = body.u8();
    if (node->type == 2)
        body.skip(6);
    body.skip(2);
    if (!body.ok())
        return kDocParseError;
    list.push_back(std::move(node));
    return kDocOk;
}

int readObjectDisplay(RecordCursor& body, NodeList& list)
{
    // counted text; id; second id; flags: 0x80 a byte, 0x40 a counted string, 0x20 4 bytes, 0x10
    // the first colour, 0x08 the second colour, 0x04 a u16 count and count x 8 bytes.
    auto node = std::make_unique<ObjectDisplayNode>();
    node->text = body.countedString();
    node->id = body.id();
    node->secondId = body.id();
    node->flags = body.u8();
    if (!body.ok())
        return kDocParseError;
    if ((node->flags & 0x80) != 0)
        body.skip(1);
    if ((node->flags & 0x40) != 0)
        body.countedString();
    if ((node->flags & 0x20) != 0)
        body.skip(4);
    std::array<std::uint8_t, 3> colour {};
    if ((node->flags & 0x10) != 0) {
        if (readColourRecord(body, colour) != kDocOk)
            return kDocParseError;
        node->firstColour = colour;
    }
    if ((node->flags & 0x08) != 0) {
        if (readColourRecord(body, colour) != kDocOk)
            return kDocParseError;
        node->secondColour = colour;
    }
    if ((node->flags & 0x04) != 0) {
        const std::uint16_t count = body.u16();
        body.skip(std::size_t(count) * 8);
    }
    if (!body.ok())
        return kDocParseError;
    list.push_back(std::move(node));
    return kDocOk;
}

int readAssignment(ParseContext& context, RecordCursor& body, NodeList& list)
{
    // counted text; counted variable name; scope (non-zero: global); counted decimal value.
    auto node = std::make_unique<AssignmentNode>();
    node->text = body.countedString();
    const std::string name = body.countedString();
    node->global = body.u8() != 0;
    const std::string value = body.countedString();
    if (!body.ok())
        return kDocParseError;
    node->variable = findVariable(context, name, node->global);
    node->value = decimalValue(value);
    list.push_back(std::move(node));
    return kDocOk;
}

} // namespace

int readActionRecord(ParseContext& context, RecordCursor& cursor, NodeList& list)
{
    RecordBounds bounds;
    RecordCursor body;
    if (!cursor.openRecord(bounds, body) || bounds.tag < 0x0290 || bounds.tag > 0x029E)
        return kDocParseError;
    int status = kDocOk;
    switch (bounds.tag) {
    case 0x0292:
        status = readObjectAction(context, body, list);
        break;
    case 0x0299:
        status = readJump(body, list);
        break;
    case 0x029A:
        status = readObjectDisplay(body, list);
        break;
    case 0x029B:
        status = readAssignment(context, body, list);
        break;
    case 0x029E:
        return readMaskRecord(context, cursor, body, bounds, list);
    default:
        return kDocOk; // passed over by its length
    }
    if (status != kDocOk)
        return status;
    return finishRecord(cursor, body, bounds);
}
