// Conditions (0x0207), their children records and the test records they reference
// (0x0210..0x0242): comparisons (0x0240) outside objects, variable references (0x0211) and link
// areas (0x0213) in an object's condition. A test of the other sort, or a skipped test record,
// makes no node.
#include "reader/structured/document/DocumentParsing.h"

namespace {

constexpr std::uint8_t kLeaf = 0;
constexpr std::uint8_t kAllOf = 1;
constexpr std::uint8_t kAnyOf = 2;

// A Q12 point coordinate as the packed 16-bit value.
std::uint32_t packedCoordinate(std::int32_t value)
{
    return std::uint32_t(value / 4096) & 0xFFFFu;
}

int readComparison(ParseContext& context, RecordCursor& body, bool inObject, NodePtr& out)
{
    // counted variable name; scope (non-zero: global); counted decimal constant; operator 0..5.
    const std::string name = body.countedString();
    const std::uint8_t scope = body.u8();
    const std::string constant = body.countedString();
    const std::uint8_t op = body.u8();
    if (!body.ok() || op > 5)
        return kDocParseError;
    if (inObject)
        return kDocOk;
    auto node = std::make_unique<ComparisonNode>();
    node->global = scope != 0;
    node->variable = findVariable(context, name, node->global);
    node->constant = decimalValue(constant);
    node->op = op;
    out = std::move(node);
    return kDocOk;
}

int readVariableReference(ParseContext& context, RecordCursor& body, bool inObject, NodePtr& out)
{
    // counted variable name; scope.
    const std::string name = body.countedString();
    const std::uint8_t scope = body.u8();
    if (!body.ok())
        return kDocParseError;
    if (!inObject)
        return kDocOk;
    auto node = std::make_unique<VariableReferenceNode>();
    node->global = scope != 0;
    node->variable = findVariable(context, name, node->global);
    out = std::move(node);
    return kDocOk;
}

// Returns kDocNothing when a point is negative; `known` is false for a link type this reader
// does not know (the record is passed over).
int readLink(RecordCursor& body, bool inObject, NodePtr& out, bool& known)
{
    auto node = std::make_unique<LinkAreaNode>();
    node->linkType = body.u8();
    known = true;
    switch (node->linkType) {
    case 0x21:
        node->targetId = body.id();
        node->anchorId = body.id();
        break;
    case 0x22:
        node->targetId = body.id();
        node->anchorId = body.id();
        node->secondId = body.id();
        break;
    case 0x02:
        node->anchorId = body.id();
        node->secondId = body.id();
        break;
    default:
        known = false;
        return body.ok() ? kDocOk : kDocParseError;
    }
    // u16 count; per point two signed 32-bit values with 12 fractional bits; a byte; end byte.
    const std::uint16_t count = body.u16();
    if (!body.ok() || count > body.remaining() / 8)
        return kDocParseError;
    node->points.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::int32_t x = body.i32();
        const std::int32_t y = body.i32();
        if (!body.ok())
            return kDocParseError;
        if (x < 0 || y < 0)
            return kDocNothing;
        node->points.push_back((packedCoordinate(x) << 16) | packedCoordinate(y));
    }
    node->flag = body.u8();
    if (!body.ok())
        return kDocParseError;
    if (inObject)
        out = std::move(node);
    return kDocOk;
}

int readTest(ParseContext& context, RecordCursor& outer, bool inObject, NodePtr& out)
{
    const EntryReference reference = readEntryReference(outer);
    if (!outer.ok())
        return kDocParseError;
    RecordCursor cursor;
    int status = openReference(context, reference, cursor);
    if (status != kDocOk)
        return status;
    RecordBounds bounds;
    RecordCursor body;
    if (!cursor.openRecord(bounds, body) || bounds.tag < 0x0210 || bounds.tag > 0x0242)
        return kDocParseError;
    switch (bounds.tag) {
    case 0x0240:
        status = readComparison(context, body, inObject, out);
        break;
    case 0x0211:
        status = readVariableReference(context, body, inObject, out);
        break;
    case 0x0213: {
        bool known = true;
        status = readLink(body, inObject, out, known);
        if (!known)
            return status;
        break;
    }
    default:
        return kDocOk; // passed over by its length
    }
    if (status != kDocOk) {
        out.reset();
        return status;
    }
    status = finishRecord(cursor, body, bounds);
    if (status != kDocOk)
        out.reset();
    return status;
}

bool isAreaNode(const NodePtr& node)
{
    return node->kind == NodeKind::LinkArea || node->kind == NodeKind::VariableReference;
}

// A children record (0x0207): one byte (not used); u16 count; per child a kind byte and a test
// reference (leaf) or a further children record (group); end byte.
int readChildren(ParseContext& context, RecordCursor& cursor, bool inObject, std::uint8_t kind, NodePtr& out)
{
    auto group = std::make_unique<GroupNode>(kind == kAllOf ? NodeKind::AllOf : NodeKind::AnyOf);
    const int status = readNestedRecord(context, cursor, 0x0207, [&](RecordCursor& body) -> int {
        body.skip(1);
        const std::uint16_t count = body.u16();
        if (!body.ok())
            return kDocParseError;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint8_t childKind = body.u8();
            if (!body.ok() || childKind > kAnyOf || (inObject && childKind != kLeaf))
                return kDocParseError;
            NodePtr child;
            const int childStatus = childKind == kLeaf
                ? readTest(context, body, inObject, child)
                : readChildren(context, body, inObject, childKind, child);
            if (childStatus != kDocOk)
                return childStatus;
            if (child == nullptr)
                continue;
            if (inObject && !isAreaNode(child))
                return kDocParseError;
            group->children.push_back(std::move(child));
        }
        return kDocOk;
    });
    if (status != kDocOk)
        return status;
    out = std::move(group);
    return kDocOk;
}

} // namespace

int readCondition(ParseContext& context, RecordCursor& cursor, bool inObject, NodePtr& out)
{
    NodePtr node;
    const int status = readRecord(cursor, 0x0207, [&](RecordCursor& body) -> int {
        // @6: context byte; kind (0 leaf, 1 all of, 2 any of; no all of in an object's block); a
        // test reference (leaf) or a children record (group); end byte.
        body.skip(1);
        const std::uint8_t kind = body.u8();
        if (!body.ok() || kind > kAnyOf || (inObject && kind == kAllOf))
            return kDocParseError;
        return kind == kLeaf ? readTest(context, body, inObject, node)
                             : readChildren(context, body, inObject, kind, node);
    });
    if (status != kDocOk)
        return status;
    out = std::move(node);
    return kDocOk;
}
