// Builds the document tree of bytes held by an in-memory book, as the structured-book engine's
// passes do: the reader bound to the tree's callbacks with blanks kept, then a window, target or
// full pass over the whole entry.
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "tools/support/xml/InMemoryBook.h"

#include <memory>
#include <string>

namespace xml_test {

enum class Pass { Window, Target, Full };

class TreeBuild {
public:
    TreeBuild()
        : state_(std::make_unique<XmlReaderState>())
    {
    }
    ~TreeBuild()
    {
        freeDocumentTree();
        engine().xmlReaderState = nullptr;
    }

    // Parses `bytes` in one pass; the reader's status afterwards.
    int build(const std::string& bytes, Pass pass, const char* charIdTarget = nullptr)
    {
        book.setEntry("text", bytes);
        xmlSetCallbacks(state_.get(), onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
        const auto size = static_cast<std::uint32_t>(bytes.size());
        const int ready = pass == Pass::Full
            ? beginTreeParseFull(0, size, nullptr)
            : beginTreeParse(pass == Pass::Target ? 1 : 0, 0, size, nullptr, charIdTarget);
        if (!ready)
            return -1;
        xmlParse("text");
        return xmlAtEnd();
    }

    InMemoryBook book;

private:
    std::unique_ptr<XmlReaderState> state_;
};

} // namespace xml_test
