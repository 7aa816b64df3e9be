// An entry's objects (0x0201, 0x0202), action lists (0x0209) and conditional blocks (0x0206).
// An object's block is read in object context: its condition gives the object's areas (link and
// variable-reference tests) and it has no further branches. Elsewhere conditions are
// comparisons and groups of them.
#include "reader/structured/document/DocumentParsing.h"

namespace {

constexpr std::uint8_t kObjectActionListMode = 3;

// The object's areas: a leaf's node, or the members of an any-of group.
void takeAreas(NodePtr condition, NodeList& areas)
{
    if (condition == nullptr)
        return;
    if (condition->kind == NodeKind::AnyOf || condition->kind == NodeKind::AllOf) {
        auto& group = static_cast<GroupNode&>(*condition);
        for (NodePtr& child : group.children)
            areas.push_back(std::move(child));
        return;
    }
    areas.push_back(std::move(condition));
}

// A branch of a conditional block: its condition, then the list it runs.
int readBranch(ParseContext& context, RecordCursor& body, ConditionalBlockNode& branch)
{
    const int status = readCondition(context, body, false, branch.condition);
    return status == kDocOk ? readActionList(context, body, false, branch.thenList, branch.displayValue)
                            : status;
}

int readObjectBlock(ParseContext& context, RecordCursor& cursor, PageObject& object)
{
    return readRecord(cursor, 0x0206, [&](RecordCursor& body) -> int {
        NodePtr condition;
        int status = readCondition(context, body, true, condition);
        if (status != kDocOk)
            return status;
        takeAreas(std::move(condition), object.areas);
        status = readActionList(context, body, true, object.actions, object.value);
        if (status != kDocOk)
            return status;
        // No further branches and no otherwise list in an object's block.
        const std::uint16_t branches = body.u16();
        body.skip(2);
        const std::uint8_t otherwise = body.u8();
        return body.ok() && branches == 0 && otherwise == 0 ? kDocOk : kDocParseError;
    });
}

int readObject(ParseContext& context, RecordCursor& cursor)
{
    return readRecord(cursor, 0x0202, [&](RecordCursor& body) -> int {
        // @6: kind 0, 1 or 2, which sets the mode (0 gives 1, 1 gives 0, 2 gives 2); the block;
        // end byte.
        const std::uint8_t kind = body.u8();
        if (!body.ok() || kind > 2)
            return kDocParseError;
        PageObject object;
        object.mode = kind == 0 ? 1 : kind == 1 ? 0 : 2;
        const int status = readObjectBlock(context, body, object);
        // What was read stays with the entry, also when the rest of the record is damaged.
        context.entry->objects.push_back(std::move(object));
        return status;
    });
}

} // namespace

int readObjectsRecord(ParseContext& context, RecordCursor& cursor)
{
    BookEntry& entry = *context.entry;
    return readRecord(cursor, 0x0201, [&](RecordCursor& body) -> int {
        // @6: one byte (not used); flag, non-zero: the entry's own action list; u16 count; that
        // many 0x0202 records; end byte.
        body.skip(1);
        const std::uint8_t ownList = body.u8();
        if (!body.ok())
            return kDocParseError;
        if (ownList != 0) {
            const int status = readActionList(context, body, false, entry.actions, entry.displayValue);
            if (status != kDocOk)
                return status;
        }
        const std::uint16_t count = body.u16();
        if (!body.ok())
            return kDocParseError;
        for (std::uint16_t i = 0; i < count; ++i) {
            const int status = readObject(context, body);
            if (status != kDocOk)
                return status;
        }
        return kDocOk;
    });
}

int readActionList(
    ParseContext& context, RecordCursor& cursor, bool inObject, NodeList& list, std::int32_t& value)
{
    return readNestedRecord(context, cursor, 0x0209, [&](RecordCursor& body) -> int {
        // @6: mode (3 in an object's block and only there); value; u16 count; items; end byte.
        // An item is a flag byte, then an inline 0x0206 (non-zero) or a reference to an action
        // record.
        const std::uint8_t mode = body.u8();
        const std::uint8_t valueByte = body.u8();
        const std::uint16_t count = body.u16();
        if (!body.ok() || (mode == kObjectActionListMode) != inObject)
            return kDocParseError;
        value = valueByte;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint8_t inlineBlock = body.u8();
            if (!body.ok())
                return kDocParseError;
            int status = kDocOk;
            if (inlineBlock != 0) {
                NodePtr block;
                status = readConditionalBlock(context, body, block);
                if (block != nullptr)
                    list.push_back(std::move(block));
            } else {
                const EntryReference reference = readEntryReference(body);
                if (!body.ok())
                    return kDocParseError;
                RecordCursor action;
                status = openReference(context, reference, action);
                if (status == kDocOk)
                    status = readActionRecord(context, action, list);
            }
            if (status != kDocOk)
                return status;
        }
        return kDocOk;
    });
}

int readConditionalBlock(ParseContext& context, RecordCursor& cursor, NodePtr& out)
{
    auto block = std::make_unique<ConditionalBlockNode>();
    const int status = readNestedRecord(context, cursor, 0x0206, [&](RecordCursor& body) -> int {
        // @6: condition; then list; u16 count of further branches and 2 bytes (not used); the
        // branches (condition, list); flag, non-zero: the otherwise list; end byte.
        int read = readBranch(context, body, *block);
        if (read != kDocOk)
            return read;
        const std::uint16_t branches = body.u16();
        body.skip(2);
        if (!body.ok())
            return kDocParseError;
        ConditionalBlockNode* tail = block.get();
        for (std::uint16_t i = 0; i < branches; ++i) {
            auto branch = std::make_unique<ConditionalBlockNode>();
            read = readBranch(context, body, *branch);
            if (read != kDocOk)
                return read;
            tail->next = std::move(branch);
            tail = tail->next.get();
        }
        if (body.u8() != 0) {
            NodeList otherwise;
            std::int32_t ignored = 0;
            read = readActionList(context, body, false, otherwise, ignored);
            if (read != kDocOk)
                return read;
            block->otherwise = std::move(otherwise);
        }
        return body.ok() ? kDocOk : kDocParseError;
    });
    if (status != kDocOk)
        return status;
    out = std::move(block);
    return kDocOk;
}
