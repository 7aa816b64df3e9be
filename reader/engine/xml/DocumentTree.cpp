// Building the document tree from the XML reader's callbacks, and the pass set-up.
#include "reader/engine/xml/DocumentTree.h"

#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "reader/engine/xml/XmlReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Turns the reader's start, end and character callbacks into a tree of linked nodes held by this
// single builder, with the text of its runs packed one after another into one shared buffer. A
// pass begins with one of the begin functions, which empties the tree and sets range and target.
// The callbacks then hang nodes on the current element and move it up and down. A callback
// returning 0 stops the reader: memory or buffer is short, or enough text has followed the start
// or target. Afterwards the tree is read in place or detached, and a detached tree is freed by its
// new owner.
std::unique_ptr<DocumentTree> builder;

// A node with room for `pairs` attribute pairs and `stringBytes` bytes of their strings behind
// it, zeroed. Freed with freeNode.
DocNode* allocateNode(std::size_t pairs, std::size_t stringBytes)
{
    static_assert(sizeof(DocNode) % alignof(const char*) == 0, "the pairs follow the node aligned");
    // One block holds the node, then 2 * pairs pointers, then the strings, so a single free
    // releases them all and a detached node keeps its attributes.
    void* memory = std::calloc(1, sizeof(DocNode) + pairs * 2 * sizeof(const char*) + stringBytes);
    return memory ? new (memory) DocNode() : nullptr;
}

void freeNode(DocNode* node)
{
    node->~DocNode();
    std::free(node);
}

// Frees a whole subtree without recursion, so that no nesting depth or sibling count can exhaust
// the stack: descend to a leaf, free it, go on with its next sibling or else its parent (whose
// first-child link was cut on the way down).
void freeSubtree(DocNode* node)
{
    // Call it with a root only: from an inner node the walk would go on into its siblings and its
    // parent. A root with children A and B, where A has a child C, is freed in the order C, A, B,
    // root.
    while (node) {
        if (node->firstChild) {
            DocNode* child = node->firstChild;
            node->firstChild = nullptr;
            node = child;
            continue;
        }
        DocNode* next = node->nextSibling ? node->nextSibling : node->parent;
        freeNode(node);
        node = next;
    }
}

void appendChild(DocNode* parent, DocNode* node)
{
    node->parent = parent;
    node->prevSibling = parent->lastChild;
    if (parent->lastChild)
        parent->lastChild->nextSibling = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
}

// Places a new node: the first becomes the root, every other the last child of the current
// element (the root once every element has been closed).
void placeNode(DocumentTree& tree, DocNode* node)
{
    if (!tree.root)
        tree.root = node;
    else
        appendChild(tree.current ? tree.current : tree.root, node);
    // A placed element becomes current, so what follows nests under it until an end tag steps back
    // out.
    tree.current = node;
}

bool isBrName(const char* name)
{
    return std::strcmp(name, "br") == 0 || std::strcmp(name, "b") == 0;
}

// The bytes of the first `pairs` attribute pairs (name, 0, value, 0) inside `bytes`; `pairs` is
// lowered when the strings end early.
std::size_t pairBytes(const char* attributes, std::size_t bytes, int& pairs)
{
    // Counts only strings whose terminator lies inside the bytes. With two pairs announced but
    // just "alt", "A" and "size" present (4 + 2 + 5 = 11 bytes), the fourth search fails at i = 3,
    // so pairs drops to 1 and 11 is returned.
    std::size_t used = 0;
    for (int i = 0; i < 2 * pairs; ++i) {
        const void* end = std::memchr(attributes + used, 0, bytes - used);
        if (!end) {
            pairs = i / 2;
            return used;
        }
        used = static_cast<std::size_t>(static_cast<const char*>(end) - attributes) + 1;
    }
    return used;
}

DocNode* createElement(const DocElement* element, const char* name, int attributeCount,
    const char* attributes, int attributeBytes)
{
    // An element outside the vocabulary still gets a node, of type 0 with no name or attributes,
    // so that its end tag has a level to close.
    if (!element)
        return allocateNode(0, 0);
    int pairs = attributes && attributeBytes > 0 ? std::min(attributeCount, kDocMaxAttributes) : 0;
    if (pairs < 0)
        pairs = 0;
    const std::size_t bytes
        = pairs > 0 ? pairBytes(attributes, static_cast<std::size_t>(attributeBytes), pairs) : 0;
    DocNode* node = allocateNode(static_cast<std::size_t>(pairs), bytes);
    if (!node)
        return nullptr;
    node->type = element->id;
    node->textFlag = element->textFlag;
    // At most 63 bytes are copied into the zeroed name, so it stays terminated even when cut.
    std::strncpy(node->name, name, kDocNameBytes - 1);
    if (pairs > 0) {
        // The pointers refer to the node's own copy of the strings, because the reader reuses its
        // attribute buffer for the next tag.
        auto* pairPointers = reinterpret_cast<const char**>(node + 1);
        char* strings = reinterpret_cast<char*>(pairPointers + 2 * pairs);
        std::memcpy(strings, attributes, bytes);
        const char* cursor = strings;
        for (int i = 0; i < 2 * pairs; ++i) {
            pairPointers[i] = cursor;
            cursor += std::strlen(cursor) + 1;
        }
        node->attributeCount = static_cast<std::uint8_t>(pairs);
        node->attributes = pairPointers;
    }
    return node;
}

// The `alt` text of an external character, as a text node under it.
int deliverAltText(const DocNode* node)
{
    // Relies on the element already being current, since the text is appended there. A missing or
    // empty `alt` adds no node and lets the parse go on.
    const char* alt = findAttribute(node, "alt", "a");
    if (!alt || !*alt)
        return 1;
    std::uint16_t stored[kXmlTokenBytes + 1];
    const int count = engine().xmlEncodingIsSjis ? sjisToUcs2(alt, stored, kXmlTokenBytes + 1)
                                                 : utf8ToString(alt, stored, kXmlTokenBytes + 1);
    if (count <= 0)
        return 1;
    std::uint16_t units[kXmlTokenBytes + 1];
    for (int i = 0; i < count; ++i)
        units[i] = codeFromStoredUnit(stored[i]);
    return onTreeCharacters(units, count, node->sourceOffset, static_cast<std::uint32_t>(std::strlen(alt)));
}

void targetFound(DocumentTree& tree, DocNode* node)
{
    // From here the window limit applies: clearing continueFlag ends the unlimited reading and the
    // unit count restarts at 0. targetUnitIndex is left as it is for whoever reads the target.
    tree.targetNode = node;
    tree.unitsSinceTarget = 0;
    tree.continueFlag = false;
    tree.targetPending = false;
    tree.targetStartOffset = 0;
}

} // namespace

DocumentTree* documentTree()
{
    return builder.get();
}

int ensureDocumentTree()
{
    if (!builder) {
        std::unique_ptr<DocumentTree> created(new (std::nothrow) DocumentTree());
        if (!created)
            return 0;
        created->text.reset(new (std::nothrow) std::uint16_t[kDocTextBufferUnits]());
        if (!created->text)
            return 0;
        // Published only once both allocations have succeeded, so an existing builder always
        // starts out with a text buffer.
        builder = std::move(created);
    }
    resetDocumentTree();
    return 1;
}

void resetDocumentTree()
{
    if (!builder)
        return;
    freeSubtree(builder->root);
    // The buffer is moved out first because assigning a fresh record would free it. Its old units
    // are not cleared; textUsed going back to 0 lets the next pass write over them.
    std::unique_ptr<std::uint16_t[]> text = std::move(builder->text);
    *builder = DocumentTree {};
    builder->text = std::move(text);
}

void freeDocumentTree()
{
    if (!builder)
        return;
    freeSubtree(builder->root);
    builder.reset();
}

DocNode* detachDocumentTree()
{
    if (!builder)
        return nullptr;
    DocNode* root = builder->root;
    // Cut before the reset, which would otherwise free the nodes being handed over. The reset also
    // clears textBody and targetNode, so read those before detaching.
    builder->root = nullptr;
    resetDocumentTree();
    return root;
}

void freeDetachedTree(DocNode* root)
{
    freeSubtree(root);
}

int beginTreeParse(int targetPass, std::uint32_t startOffset, std::uint32_t endOffset, const char* prefix,
    const char* charIdTarget)
{
    if (!ensureDocumentTree())
        return 0;
    DocumentTree& tree = *builder;
    tree.continueFlag = targetPass != 0;
    tree.currentBuffer = 0;
    // xmlSetCallbacks clears the whole reader state, so a range set before it would be lost. An
    // end at or before the start gives length 0, and the prefix is kept as a pointer that must
    // outlive the parse.
    xmlSetUserData(startOffset, endOffset > startOffset ? endOffset - startOffset : 0, prefix);
    if (charIdTarget) {
        tree.hasCharIdTarget = true;
        tree.charIdTarget = charIdTarget;
    }
    if (targetPass) {
        const StructuredJumpRequest request = documentSource().takeJumpRequest();
        tree.targetStartOffset = request.targetStartOffset;
        tree.targetUnitIndex = request.targetUnitIndex;
        // A request of offset 0 and unit 0 leaves nothing pending. continueFlag then stays set,
        // and the window limit does not apply unless a `char_id` match clears it.
        tree.targetPending = request.targetStartOffset != 0 || request.targetUnitIndex != 0;
    }
    return 1;
}

int beginTreeParseFull(std::uint32_t startOffset, std::uint32_t length, const char* prefix)
{
    if (!ensureDocumentTree())
        return 0;
    // With no target to clear the flag, the window limit never applies; the text buffer's size
    // still does.
    builder->continueFlag = true;
    builder->currentBuffer = 0;
    xmlSetUserData(startOffset, length, prefix);
    return 1;
}

int onTreeStartElement(const char* name, int attributeCount, const char* attributes, int attributeBytes,
    std::uint32_t sourceOffset)
{
    if (!builder || !name)
        return 1;
    DocumentTree& tree = *builder;
    int goOn = 1;
    if (isBrName(name)) {
        // A line break is a text unit 13, whatever else the element carries.
        const std::uint16_t lineBreak = 0x0D;
        // The source length is that of the bare tag: 5 bytes for "<br/>", 4 for "<b/>". Without
        // attributes this unit is all the tag leaves in the tree; with attributes an element node
        // follows it.
        goOn = onTreeCharacters(&lineBreak, 1, sourceOffset, name[1] != 0 ? 5 : 4);
        tree.brAttributeCount = attributeCount;
        if (attributeCount <= 0)
            return goOn;
    }
    // Text nodes take no children, so a new element goes beside the run, not under it.
    if (tree.current && tree.current->type == kDocText)
        tree.current = tree.current->parent;

    const DocElement* element = findDocElement(name);
    DocNode* node = createElement(element, name, attributeCount, attributes, attributeBytes);
    if (!node)
        return 0;
    node->sourceOffset = sourceOffset;
    placeNode(tree, node);
    if (node->type == kDocTextBody)
        tree.textBody = node;
    // A stop is only noted here, so the target checks below still run for this element. The alt
    // text may already have claimed a pending jump target.
    if (node->type == kDocExternalChar && deliverAltText(node) == 0)
        goOn = 0;

    if (tree.targetPending && !tree.targetNode && sourceOffset >= tree.targetStartOffset)
        targetFound(tree, node);
    // Not tied to targetNode being empty: a matching `char_id` replaces a target already found by
    // offset.
    if (tree.hasCharIdTarget && node->type == kDocCharId) {
        const char* value = findAttribute(node, "char_id", "c");
        if (value && tree.charIdTarget == value) {
            targetFound(tree, node);
            tree.hasCharIdTarget = false;
            tree.charIdTarget.clear();
        }
    }
    return goOn;
}

void onTreeEndElement(const char* name)
{
    if (!builder || !builder->current)
        return;
    DocumentTree& tree = *builder;
    // A `br` without attributes opened no element, so stepping up here would close its parent
    // instead.
    if (name && isBrName(name) && tree.brAttributeCount <= 0)
        return;
    if (tree.current->type == kDocText && tree.current->parent)
        tree.current = tree.current->parent;
    // The name is not compared with the open element: each end tag closes one level. The root has
    // no parent, so surplus end tags leave it current.
    if (tree.current->parent)
        tree.current = tree.current->parent;
}

int onTreeCharacters(
    const std::uint16_t* units, int count, std::uint32_t sourceOffset, std::uint32_t sourceLength)
{
    // Text ahead of the first element has no node to hang on and is skipped without stopping the
    // parse.
    if (!builder || !units || count <= 0 || !builder->root)
        return 1;
    DocumentTree& tree = *builder;
    // The comparison keeps the last unit of the buffer unused: with 34000 units stored, a run of
    // 815 fits and one of 816 is refused.
    if (tree.textUsed + static_cast<std::uint32_t>(count) >= kDocTextBufferUnits) {
        // The run does not fit: nothing of it is stored, and reading stops here.
        frontEnd().showWarning(QStringLiteral("error Buffer Over"));
        return 0;
    }
    DocNode* parent = tree.current ? tree.current : tree.root;
    if (parent->type == kDocText && parent->parent)
        parent = parent->parent;
    DocNode* node = allocateNode(0, 0);
    if (!node)
        return 0;
    node->type = kDocText;
    std::memcpy(node->name, kDocTextNodeName, sizeof kDocTextNodeName);
    node->sourceOffset = sourceOffset;
    appendChild(parent, node);
    tree.current = node;

    if (tree.targetPending && !tree.targetNode) {
        if (tree.targetStartOffset > sourceOffset) {
            // Summed in 64 bits so that a run near the top of the 32-bit offset range cannot wrap.
            const std::uint64_t runEnd = static_cast<std::uint64_t>(sourceOffset) + sourceLength;
            if (tree.targetStartOffset < runEnd && tree.targetUnitIndex == 0) {
                tree.targetNode = node;
                // Turns a byte position inside the run into a unit index. For a run at 1000 and a
                // target at 1006, three-byte UTF-8 characters give 6 bytes, hence index 2. A
                // request with its own unit index skips this and waits for a node starting at or
                // after the offset.
                tree.targetUnitIndex
                    = unitsForSourceBytes(units, count, tree.targetStartOffset - sourceOffset);
            }
        } else {
            tree.targetNode = node;
        }
    }

    std::memcpy(
        tree.text.get() + tree.textUsed, units, static_cast<std::size_t>(count) * sizeof(std::uint16_t));
    if (node->textStart == -1)
        node->textStart = static_cast<std::int32_t>(tree.textUsed);
    node->textLength += static_cast<std::uint32_t>(count);
    tree.textUsed += static_cast<std::uint32_t>(count);

    // The count is cleared before this run is added, so the target's own run is part of the
    // window.
    if (tree.targetPending && tree.current == tree.targetNode) {
        tree.continueFlag = false;
        tree.unitsSinceTarget = 0;
        tree.targetPending = false;
        tree.targetStartOffset = 0;
    }
    tree.unitsSinceTarget += static_cast<std::uint32_t>(count);
    // The run is already stored when the limit is checked, so the window ends on a whole run: a
    // count of 3072 goes on, 3073 stops.
    return tree.continueFlag || tree.unitsSinceTarget <= kDocWindowUnits ? 1 : 0;
}

void emptyHookB() { }

DocNode* documentTreeRoot()
{
    return builder ? builder->root : nullptr;
}

DocNode* textBodyNode()
{
    return builder ? builder->textBody : nullptr;
}

const std::uint16_t* documentTreeText()
{
    return builder ? builder->text.get() : nullptr;
}

char* bookInfoAlloc(int n)
{
    // A negative n counts as 0 and asks for 128 bytes; n = 10 asks for 148.
    const std::size_t units = n > 0 ? static_cast<std::size_t>(n) : 0;
    return documentSource().takeBookInfoArea(128 + 2 * units);
}
