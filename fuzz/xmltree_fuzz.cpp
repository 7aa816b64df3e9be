// Structured-book text of arbitrary bytes, held as a container entry in memory: the XML reader
// builds the document tree in a window, target or full pass (continued with xmlParseAll after
// each stop, as paging does), and every walker and accessor then runs over every node, checking
// that links, text indexes and source offsets stay consistent. The last four bytes (when the
// input has more than four) choose the options: pass kind, keep-blanks and line-break flags, a
// prefix, a failing read, a char_id target, the range start and the jump target.
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "reader/engine/xml/XmlReader.h"

#include "support/FuzzCheck.h"
#include "tools/support/xml/InMemoryBook.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kPrefixes[] = { "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><t><p>", "<t><p>" };

// How much of each node a walk checks: the links and neighbours only, or also the checks that
// cost as much as the node's text (source offsets, unit counts, the copy). A node's text does not
// change once it is stored, so the costly checks run once, on the tree the input ends with.
enum class Depth { Links, Everything };

void checkNode(const DocNode* node, std::uint32_t textUsed, Depth depth)
{
    CHECK(node->parent == nullptr || node->parent->firstChild != nullptr);
    if (node->nextSibling)
        CHECK(node->nextSibling->prevSibling == node && node->nextSibling->parent == node->parent);
    if (node->firstChild)
        CHECK(node->firstChild->prevSibling == nullptr && node->lastChild
            && node->lastChild->nextSibling == nullptr);
    if (node->type != kDocText) {
        for (int i = 0; i < node->attributeCount; ++i)
            CHECK(node->attributes[2 * i] != nullptr && node->attributes[2 * i + 1] != nullptr);
        if (node->attributeCount > 0)
            CHECK(findAttribute(node, node->attributes[0], node->attributes[0]) == node->attributes[1]);
        CHECK(textNodeCharAt(node, 0) == 0);
        return;
    }
    CHECK(node->firstChild == nullptr);
    CHECK(node->textStart >= 0);
    CHECK(static_cast<std::uint64_t>(node->textStart) + node->textLength <= textUsed);
    const int length = static_cast<int>(node->textLength);
    for (int i = -3; i <= 3; ++i) {
        (void)charAtOffset(node, i);
        (void)charAtOffset(node, length + i);
    }
    if (depth == Depth::Links)
        return;
    const std::uint32_t start = sourceOffsetOfChar(node, 0);
    const std::uint32_t middle = sourceOffsetOfChar(node, length / 2);
    const std::uint32_t end = sourceOffsetOfChar(node, length);
    CHECK(start == node->sourceOffset && start <= middle && middle <= end);
    const std::uint16_t* units = documentTreeText() + node->textStart;
    CHECK(unitsForSourceBytes(units, length, 1u << 30) == static_cast<std::uint32_t>(length));
    std::uint16_t* copy = copyNodeText(node);
    CHECK((copy != nullptr) == (length > 0));
    if (copy) {
        CHECK(copy[length] == 0);
        std::free(copy);
    }
    (void)firstCharOfNextText(node);
}

void walkTree(Depth depth)
{
    const DocumentTree* tree = documentTree();
    CHECK(tree != nullptr);
    CHECK(tree->textUsed < kDocTextBufferUnits);
    std::size_t nodes = 0;
    for (const DocNode* node = documentTreeRoot(); node; node = nextNodeInOrder(node)) {
        ++nodes;
        checkNode(node, tree->textUsed, depth);
        const DocNode* next = nextNodeInOrder(node);
        if (next && next != textBodyNode())
            CHECK(prevNodeInOrder(next) == node);
        // The searching walkers may cross the whole tree from any node: run them from a sample of
        // nodes so that a tree of many thousand nodes is not walked once per node.
        if (nodes > 32 && nodes % 65536 != 0)
            continue;
        const DocNode* content = nextContentNode(node);
        CHECK(content == nullptr || isContentNode(content));
        const DocNode* text = nextFlaggedText(node);
        CHECK(text == nullptr || (text->type == kDocText && text->parent->textFlag));
        const DocNode* block = prevTextInBlock(node);
        CHECK(block == nullptr || block->type == kDocText);
        (void)prevContentNode(node);
    }
    CHECK(nodes > 0 || documentTreeRoot() == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InMemoryBook book;
    static std::unique_ptr<XmlReaderState> state(new XmlReaderState());

    std::uint8_t options[4] = { 2, 0, 0, 0 }; // a full pass by default
    std::size_t textSize = size;
    if (size > 4) {
        textSize = size - 4;
        for (int i = 0; i < 4; ++i)
            options[i] = data[textSize + static_cast<std::size_t>(i)];
    }
    const std::string text(reinterpret_cast<const char*>(data), textSize);
    book.setEntry("text", text);
    const int pass = options[0] % 3; // window, target, full
    const bool keepBlanks = (options[0] >> 2) & 1;
    const bool lineBreaks = (options[0] >> 3) & 1;
    const char* prefix = (options[0] >> 4) & 1 ? kPrefixes[(options[0] >> 5) & 1] : nullptr;
    book.failReadsFrom = (options[0] >> 6) & 1 ? static_cast<std::int64_t>(options[1]) * 64 : -1;
    const char* charIdTarget = (options[0] >> 7) & 1 ? "k1" : nullptr;
    const std::uint32_t rangeStart
        = std::min<std::uint32_t>(options[3] >> 4, static_cast<std::uint32_t>(textSize));
    book.jump = { 1, static_cast<std::uint32_t>(options[1]) | (static_cast<std::uint32_t>(options[2]) << 8),
        static_cast<std::uint32_t>(options[3] & 15) };

    xmlSetCallbacks(state.get(), onTreeStartElement, onTreeEndElement, onTreeCharacters, keepBlanks ? 1 : 0);
    state->lineBreaks = lineBreaks;
    const auto end = static_cast<std::uint32_t>(textSize);
    const int ready = pass == 2 ? beginTreeParseFull(rangeStart, end - rangeStart, prefix)
                                : beginTreeParse(pass, rangeStart, end, prefix, charIdTarget);
    if (!ready)
        return 0;
    xmlParse("text");
    // Page on through the rest of the entry, a window at a time, as the layout does.
    for (int step = 0; step < 64 && xmlAtEnd() == kXmlStopped && !state->encodingRefused; ++step) {
        walkTree(Depth::Links);
        documentTree()->continueFlag = false;
        documentTree()->unitsSinceTarget = 0;
        xmlParseAll();
    }
    walkTree(Depth::Everything);
    CHECK(xmlAtEnd() != kXmlReading);
    resetDocumentTree();
    return 0;
}
