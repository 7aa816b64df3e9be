// Fuzz target for the compiled main document: the input is split into the entries a document is
// read from (main, content, pages, references, segment texts), the document is loaded, every
// entry's page is parsed, released and parsed again, and every condition it built is evaluated.
#include "support/FuzzCheck.h"
#include "reader/structured/document/MainDocumentLoader.h"
#include "tests/support/container/MainDocumentFuzzInput.h"
#include "tests/support/container/MemoryEntrySource.h"

#include <cstddef>
#include <cstdint>

namespace {

// These four values are the whole set accepted from documentLoad and ensureParsed; any other
// return value fails the run.
bool isStatus(int status)
{
    return status == kDocOk || status == kDocNothing || status == kDocNoMemory || status == kDocParseError;
}

// A null pointer passes, since a node may have no variable. With an empty list any other pointer
// fails. The end is exclusive: in a list of 3, the address of element 2 passes and that of element
// 3 does not.
bool pointsInto(const VariableRecord* variable, const VariableList& list)
{
    return variable == nullptr
        || (!list.empty() && variable >= list.data() && variable < list.data() + list.size());
}

// Holds references only, so the root and the entry must outlive it. check and checkList call each
// other, so the recursion goes as deep as the nodes are nested.
struct NodeChecker {
    const DocumentRoot& root;
    const BookEntry& entry;

    bool variableIsKnown(const VariableRecord* variable, bool global) const
    {
        return pointsInto(variable, global ? root.globals : entry.record.objectStates);
    }

    void check(const CompiledNode* node) const
    {
        CHECK(node != nullptr);
        // Starts at a value that is neither 0 nor 1, so an evaluate that returns 0 without writing
        // a result is caught below. When it returns 1, the result is not looked at.
        int result = -1;
        const int evaluated = node->evaluate(&result);
        CHECK(evaluated == 0 || evaluated == 1);
        CHECK(evaluated == 1 || result == 0 || result == 1);
        switch (node->kind) {
        case NodeKind::VariableReference: {
            const auto& n = static_cast<const VariableReferenceNode&>(*node);
            CHECK(variableIsKnown(n.variable, n.global));
            break;
        }
        case NodeKind::Assignment: {
            const auto& n = static_cast<const AssignmentNode&>(*node);
            CHECK(variableIsKnown(n.variable, n.global));
            break;
        }
        case NodeKind::Comparison: {
            const auto& n = static_cast<const ComparisonNode&>(*node);
            CHECK(variableIsKnown(n.variable, n.global));
            CHECK(n.op <= 5);
            break;
        }
        case NodeKind::Object: {
            const auto& n = static_cast<const ObjectNode&>(*node);
            CHECK(n.mimeType.size() <= 15 && n.sourceEntry.size() <= 107);
            break;
        }
        case NodeKind::AnyOf:
        case NodeKind::AllOf:
            for (const NodePtr& child : static_cast<const GroupNode&>(*node).children)
                check(child.get());
            break;
        case NodeKind::ConditionalBlock:
            // The chain is followed in a loop, so a long one adds no recursion depth. Only its
            // head was evaluated above; for the later blocks, their conditions and lists are
            // checked.
            for (auto* block = static_cast<const ConditionalBlockNode*>(node); block;
                 block = block->next.get()) {
                // A block may lack a condition; check would fail on the null pointer.
                if (block->condition)
                    check(block->condition.get());
                checkList(block->thenList);
                if (block->otherwise)
                    checkList(*block->otherwise);
            }
            break;
        default:
            break;
        }
    }

    void checkList(const NodeList& list) const
    {
        for (const NodePtr& node : list)
            check(node.get());
    }
};

void checkParsedEntry(const DocumentRoot& root, const BookEntry& entry)
{
    CHECK(entry.isParsed());
    CHECK(entry.textEntryName->size() < 80);
    CHECK(!entry.segments.empty());
    const ContentSegment& last = entry.segments.back();
    // Added in 64 bits, so a start and length near the 32-bit limit cannot wrap round to a
    // matching total. A last segment at 100 with length 50 needs a text length of 150.
    CHECK(std::uint64_t(last.start) + last.length == entry.textLength);
    for (const auto& [key, anchor] : entry.anchors) {
        // The key must be a prefix of the anchor's id: "abc" fits an id starting with "abc",
        // however it goes on. The size test comes first and bounds how many characters of the id
        // are compared.
        CHECK(key.size() <= 6 && key.compare(0, key.size(), anchor.id.data(), key.size()) == 0);
        // -1 is allowed besides the real indexes. Without the cast to int, -1 would be compared as
        // a huge unsigned number and fail.
        CHECK(anchor.startSegment >= -1 && anchor.startSegment < int(entry.segments.size()));
        CHECK(anchor.endSegment >= -1 && anchor.endSegment < int(entry.segments.size()));
    }
    const NodeChecker checker { root, entry };
    checker.checkList(entry.actions);
    for (const PageObject& object : entry.objects) {
        CHECK(object.mode >= 0 && object.mode <= 2);
        // Areas are held to two kinds but are not walked by the checker, so they are not evaluated
        // here.
        for (const NodePtr& area : object.areas)
            CHECK(area->kind == NodeKind::LinkArea || area->kind == NodeKind::VariableReference);
        checker.checkList(object.actions);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryEntrySource source;
    source.entries = splitMainDocumentFuzzInput(data, size);
    source.mainName = mainDocumentFuzzEntryNames().front();
    DocumentRoot root;
    const int loaded = documentLoad(root, source);
    CHECK(isStatus(loaded));
    // The volume decides whether to go on, not the status: a load that reports an error but leaves
    // a volume still has its entries parsed.
    if (root.volume == nullptr)
        return 0;
    CHECK(root.currentVolumeIndex == 0);
    CHECK(root.bookInfoEntryName.size() <= 31);
    for (auto& entry : root.volume->entries) {
        const int first = ensureParsed(root, source, *entry);
        CHECK(isStatus(first));
        if (first == kDocOk)
            checkParsedEntry(root, *entry);
        // Taken before the page is released, to be compared after the second parse.
        const bool variablesRead = entry->variablesRead;
        const std::size_t variables = entry->record.objectStates.size();
        const VariableRecord* list = entry->record.objectStates.data();
        entry->releasePage();
        const int second = pageParse(root, source, *entry);
        // Failures must repeat too: an entry refused the first time has to be refused with the
        // same status.
        CHECK(second == first);
        if (second == kDocOk)
            checkParsedEntry(root, *entry);
        // A second parse keeps the variables the first one read.
        if (variablesRead) {
            CHECK(entry->variablesRead);
            CHECK(entry->record.objectStates.size() == variables);
            // Nodes hold raw pointers into this storage, so the same address is required as well
            // as the same count. With 3 variables read first, a second parse that appended them
            // again would give 6 and fail above.
            CHECK(entry->record.objectStates.data() == list);
        }
    }
    return 0;
}
