// Document-order walks and text access over the tree's nodes and text buffer.
#include "reader/engine/xml/DocumentWalk.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Steps through the linked nodes one at a time in either direction and reads their units from the
// builder's shared buffer. The content and text searches repeat those single steps until a node
// passes their test, and the character lookups build on the searches to see past a node's ends.
// Whether a run is body text is decided by its parent's flag, as text nodes carry none themselves.
// Nothing here changes the tree, but results depend on the builder: its buffer supplies the units
// and its text body bounds the backward walk.
bool parentHasTextFlag(const DocNode* node)
{
    return node->parent && node->parent->textFlag != 0;
}

bool isFlaggedText(const DocNode* node)
{
    return node->type == kDocText && parentHasTextFlag(node);
}

int sourceBytesOfUnit(std::uint16_t unit)
{
    // In Shift_JIS, ASCII and the half-width katakana U+FF61 to U+FF9F take one byte, the rest
    // two.
    if (engine().xmlEncodingIsSjis)
        return unit < 0x80 || (unit >= 0xFF61 && unit <= 0xFF9F) ? 1 : 2;
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    if (unit >= 0xD800 && unit <= 0xDBFF)
        return 4; // with the low surrogate after it, which counts nothing
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return 0;
    return 3;
}

const std::uint16_t* nodeUnits(const DocNode* node)
{
    const std::uint16_t* text = documentTreeText();
    if (!text || node->type != kDocText || node->textStart < 0)
        return nullptr;
    // A node stores an index, not a pointer, so a detached node reads whatever the buffer holds at
    // that place now.
    return text + node->textStart;
}

std::uint16_t fullWidthPunctuation(std::uint16_t unit)
{
    if (unit == '!')
        return 0xFF01;
    if (unit == '?')
        return 0xFF1F;
    return unit;
}

DocNode* firstTextChild(const DocNode* node)
{
    // Looks at direct children only; text inside a nested element is not found.
    for (DocNode* child = node->firstChild; child; child = child->nextSibling) {
        if (child->type == kDocText)
            return child;
    }
    return nullptr;
}

} // namespace

DocNode* nextNodeInOrder(const DocNode* node)
{
    if (!node)
        return nullptr;
    if (node->firstChild)
        return node->firstChild;
    // Begins with the node itself, so its own sibling comes before any ancestor's; climbing past
    // the root ends the walk.
    for (const DocNode* n = node; n; n = n->parent) {
        if (n->nextSibling)
            return n->nextSibling;
    }
    return nullptr;
}

DocNode* prevNodeInOrder(const DocNode* node)
{
    // The stop is the text body of the builder's present tree. In a detached tree that node is not
    // recognised, and the walk climbs on to the root.
    if (!node || node == textBodyNode())
        return nullptr;
    if (!node->prevSibling)
        return node->parent;
    // Undoes nextNodeInOrder: if A with child A1 is followed by B, the node before B is A1, then
    // A, then their parent.
    DocNode* n = node->prevSibling;
    while (n->lastChild)
        n = n->lastChild;
    return n;
}

bool isContentNode(const DocNode* node)
{
    if (!node)
        return false;
    switch (node->type) {
    case kDocText:
        return parentHasTextFlag(node);
    case kDocObject:
    case kDocYoko:
    // Such a node exists only for a `br` with attributes; a plain one is a text run holding unit
    // 13.
    case kDocBr:
    case kDocExternalChar:
        return true;
    default:
        return false;
    }
}

DocNode* nextContentNode(const DocNode* node)
{
    DocNode* n = nextNodeInOrder(node);
    while (n && !isContentNode(n))
        n = nextNodeInOrder(n);
    return n;
}

DocNode* prevContentNode(const DocNode* node)
{
    DocNode* n = prevNodeInOrder(node);
    while (n && !isContentNode(n))
        n = prevNodeInOrder(n);
    return n;
}

DocNode* nextFlaggedText(const DocNode* node)
{
    DocNode* n = nextNodeInOrder(node);
    while (n && !isFlaggedText(n))
        n = nextNodeInOrder(n);
    return n;
}

DocNode* prevTextInBlock(const DocNode* node)
{
    // A parent is reached after its earlier children, so the first run of a `p` meets its own `p`
    // and gets null, while later runs in it can find earlier ones.
    for (DocNode* n = prevNodeInOrder(node); n; n = prevNodeInOrder(n)) {
        switch (n->type) {
        case kDocObject:
        case kDocHr:
        case kDocTelop:
        case kDocP:
        case kDocBr:
            return nullptr;
        default:
            break;
        }
        if (isFlaggedText(n))
            return n;
    }
    return nullptr;
}

std::uint16_t textNodeCharAt(const DocNode* node, int i)
{
    if (!node || i < 0 || static_cast<std::uint32_t>(i) >= node->textLength)
        return 0;
    const std::uint16_t* units = nodeUnits(node);
    return units ? units[i] : 0;
}

std::uint16_t firstCharOfNextText(const DocNode* node)
{
    const DocNode* next = nextContentNode(node);
    return next && next->type == kDocText ? textNodeCharAt(next, 0) : 0;
}

std::uint16_t charAtOffset(const DocNode* node, int i)
{
    if (!node)
        return 0;
    // Looks one content node away and no further. With length 5, i = -1 reads the last unit of the
    // run before (index 7 of 8), and i = 7 reads index 2 of the run after; an index outside that
    // neighbour gives 0.
    const int length = static_cast<int>(node->textLength);
    if (i >= 0 && i < length)
        return textNodeCharAt(node, i);
    if (i < 0) {
        const DocNode* before = prevContentNode(node);
        if (!before)
            return 0;
        // A `br` answers 13 at whatever distance was asked.
        if (before->type == kDocBr)
            return 13;
        if (before->type == kDocText)
            return textNodeCharAt(before, i + static_cast<int>(before->textLength));
        return 0;
    }
    const int j = i - length;
    const DocNode* after = nextContentNode(node);
    if (!after)
        return 0;
    if (after->type == kDocBr)
        return 13;
    if (after->type == kDocText)
        return textNodeCharAt(after, j);
    if (after->type == kDocYoko)
        return fullWidthPunctuation(textNodeCharAt(firstTextChild(after), j));
    return 0;
}

std::uint16_t* copyNodeText(const DocNode* node)
{
    const std::uint16_t* units = node ? nodeUnits(node) : nullptr;
    if (!units || node->textLength == 0)
        return nullptr;
    // The caller owns the copy and releases it with free; it stays valid when the shared buffer is
    // overwritten.
    auto* copy = static_cast<std::uint16_t*>(std::malloc((node->textLength + 1) * sizeof(std::uint16_t)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, units, node->textLength * sizeof(std::uint16_t));
    copy[node->textLength] = 0;
    return copy;
}

std::uint32_t unitsForSourceBytes(const std::uint16_t* units, int count, std::uint32_t byteCount)
{
    if (!units)
        return 0;
    std::uint32_t bytes = 0;
    int n = 0;
    // In UTF-8, a one-byte letter followed by a three-byte character with byteCount 2 gives 2
    // units: 1 byte is too few, so the second is taken whole.
    while (n < count && bytes < byteCount)
        bytes += static_cast<std::uint32_t>(sourceBytesOfUnit(units[n++]));
    if (n < count && units[n] >= 0xDC00 && units[n] <= 0xDFFF)
        ++n; // never between the halves of a pair
    return static_cast<std::uint32_t>(n);
}

std::uint32_t sourceOffsetOfChar(const DocNode* node, int n)
{
    if (!node)
        return 0;
    std::uint32_t offset = node->sourceOffset;
    const std::uint16_t* units = nodeUnits(node);
    if (!units)
        return offset;
    // An n past the end counts the whole run, and a negative n returns the node's own offset. In
    // UTF-8, a run at 200 that starts with a one-byte and a three-byte character gives 204 for n =
    // 2.
    const int limit = n < static_cast<int>(node->textLength) ? n : static_cast<int>(node->textLength);
    for (int i = 0; i < limit; ++i)
        offset += static_cast<std::uint32_t>(sourceBytesOfUnit(units[i]));
    return offset;
}
