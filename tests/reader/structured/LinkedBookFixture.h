// The linked sample book opened through a started engine, and char_id elements made by hand for
// the page tables (the page walk would make them from the entry's text).
#pragma once

#include "StructuredBookFixture.h"

#include "tests/support/engine/PageSetup.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/layout/PageRegionBuilder.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdRoles.h"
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

// A character of the char_id element `charId` (null: plain text) in its cell of `size` at (x, y)
// on an upright page in vertical writing, where the press frame is the page's own.
struct CharAt {
    const DocNode* charId;
    int x, y, size;
};

// The characters handed to a page's regions as placed marks, as the page drawing does: the
// regions they leave, and the marks as the drawing gets them.
struct MarkedChars {
    PageRegions regions;
    std::vector<PlacedMark> marks;
};

inline MarkedChars markChars(
    const std::vector<CharAt>& chars, std::uint32_t pageTextColour = 0, const LinkLooks& looks = {})
{
    PagingState state;
    for (const CharAt& c : chars) {
        FlowItem item;
        item.style.charId = c.charId;
        state.flow.items.push_back(item);
    }
    MarkedChars out;
    PlacedPage kept;
    PlacedPageKeeper keeper(kept);
    const BookCharIdRoles roles(pageTextColour);
    {
        PageRegionBuilder builder(state, roles, looks, out.regions, &keeper);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            PlacedMark mark;
            mark.kind = PlacedKind::Char;
            mark.x = chars[i].x;
            mark.y = chars[i].y;
            mark.w = mark.h = chars[i].size;
            mark.item = mark.styleItem = i;
            builder.take(mark, nullptr);
        }
    }
    out.marks = std::move(kept.marks);
    return out;
}

class LinkedBookTest : public StructuredBookTest {
protected:
    void SetUp() override
    {
        StructuredBookTest::SetUp();
        configure(engine_test::PageSetup {});
        path = writeBook(linked_book::linkedDocument());
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(currentEntryIndex(), 0);
        forgetPageLinks();
    }

    void TearDown() override
    {
        forgetPageLinks();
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
