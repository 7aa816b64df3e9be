// The linked sample book opened through a started engine, and char_id elements made by hand for
// the page tables (the page walk would make them from the entry's text).
#pragma once

#include "StructuredBookFixture.h"

#include "tests/support/engine/PageSetup.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/links/PageLinks.h"
#include "tests/support/container/LinkedBook.h"

#include <memory>
#include <string>
#include <vector>

namespace structured_test {

// A char_id element with its value, and optionally an object inside it.
struct CharIdElement {
    explicit CharIdElement(const char* value)
        : attributes { "c", value }
    {
        node.type = kDocCharId;
        node.attributeCount = 1;
        node.attributes = attributes;
        object.type = kDocObject;
        object.parent = &node;
        node.firstChild = node.lastChild = &object;
    }
    CharIdElement(const CharIdElement&) = delete;
    CharIdElement& operator=(const CharIdElement&) = delete;

    const char* attributes[2];
    DocNode node;
    DocNode object;
};

class LinkedBookTest : public StructuredBookTest {
protected:
    void SetUp() override
    {
        StructuredBookTest::SetUp();
        configure(engine_test::PageSetup {});
        path = writeBook(linked_book::linkedDocument());
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(currentEntryIndex(), 0);
        clearPageLinks(0);
    }

    void TearDown() override
    {
        clearPageLinks(0);
        StructuredBookTest::TearDown();
    }

    CharIdElement& element(const char* value)
    {
        elements.push_back(std::make_unique<CharIdElement>(value));
        return *elements.back();
    }

    std::string path;
    std::vector<std::unique_ptr<CharIdElement>> elements;
};

} // namespace structured_test
