// A book's bibliography XML of arbitrary bytes, held as a container entry in memory, read by the
// book-information view's pass into the document tree. Whatever the input, the tree holds only
// the page's own elements (text_data, text_body, hr, external_char) and text, its links are
// consistent, every text lies inside the tree's text buffer, and the nodes' text offsets never
// decrease in document order.
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/bookinfo/BookInfoPass.h"

#include "support/FuzzCheck.h"
#include "tools/support/xml/InMemoryBook.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

bool isPageNode(const DocNode* node)
{
    switch (node->type) {
    case kDocTextData:
    case kDocTextBody:
    case kDocHr:
    case kDocExternalChar:
    case kDocText:
        return true;
    default:
        return false;
    }
}

void checkTree()
{
    const DocumentTree* tree = documentTree();
    CHECK(tree != nullptr);
    CHECK(tree->textUsed < kDocTextBufferUnits);
    std::uint32_t lastOffset = 0;
    for (const DocNode* node = documentTreeRoot(); node; node = nextNodeInOrder(node)) {
        CHECK(isPageNode(node));
        CHECK(node->sourceOffset >= lastOffset);
        lastOffset = node->sourceOffset;
        if (node->nextSibling)
            CHECK(node->nextSibling->prevSibling == node && node->nextSibling->parent == node->parent);
        if (node->firstChild)
            CHECK(node->firstChild->prevSibling == nullptr && node->lastChild->nextSibling == nullptr);
        if (node->type == kDocText) {
            CHECK(node->firstChild == nullptr && node->textStart >= 0);
            CHECK(static_cast<std::uint64_t>(node->textStart) + node->textLength <= tree->textUsed);
        }
    }
    if (const DocNode* body = textBodyNode())
        CHECK(body->parent != nullptr && body->parent->type == kDocTextData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InMemoryBook book;
    static std::unique_ptr<XmlReaderState> state(new XmlReaderState());

    book.setEntry("bookinfo.xml", std::string(reinterpret_cast<const char*>(data), size));
    CHECK(parseBookInfo(state.get(), "bookinfo.xml", static_cast<std::uint32_t>(size)));
    CHECK(xmlAtEnd() != kXmlReading);
    checkTree();
    resetDocumentTree();
    return 0;
}
