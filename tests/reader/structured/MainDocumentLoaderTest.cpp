/*
 * Generated plans are written, loaded from memory and compared with the model the loader builds
 * from them. loadDocument runs documentLoad, which fills the volume, globals, contents and display
 * record; parse(i) can only follow that and adds the segments, anchors, variables, objects and
 * actions of one entry. Many tests start from the same rich plan and repeat its values here, so a
 * change to that plan has to be carried over. Nodes point into the variable lists of the document
 * or the entry, which is why tests can change a value in a list and see the effect through the
 * tree. The last tests damage the plan before writing, or the source after loading, and check the
 * statuses and what is left in the model.
 */
#include "tests/reader/structured/MainDocumentFixture.h"
#include "tests/reader/structured/DocumentDump.h"
#include "tests/support/container/RichMainDocument.h"

#include "tests/support/engine/RecordingFrontEnd.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes exactly kIdLength bytes and looks for no terminator, so a stray byte inside an id would
// show up in the comparison.
std::string idText(const DocId& id)
{
    return std::string(id.data(), kIdLength);
}

// The table of contents, the volume's entries, the global variables and the display record come
// from the content entry at load; no page is parsed yet.
TEST(MainDocumentLoader, LoadReadsTheVolumeGlobalsContentsAndDisplayRecord)
{
    const MainDocumentPlan plan = richMainDocument();
    auto doc = loadDocument(plan);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    DocumentRoot& root = doc->root;
    EXPECT_EQ(root.bookInfoEntryName, "bookinfo.xml");
    EXPECT_EQ(root.contentEntryName, "content.dat");
    EXPECT_EQ(root.currentVolumeIndex, 0);
    ASSERT_NE(root.volume, nullptr);
    // A size mismatch has to stop the test here, because the loop indexes the loaded entries by
    // the plan's positions.
    ASSERT_EQ(root.volume->entries.size(), plan.entries.size());
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const BookEntry& entry = *root.volume->entries[i];
        EXPECT_EQ(std::string(entry.record.identifier, 6), plan.entries[i].id.toStdString());
        // Each entry points back to the volume that owns it, so the volume must stay where it is
        // while its entries are in use.
        EXPECT_EQ(entry.volume, root.volume.get());
        EXPECT_FALSE(entry.isParsed());
        EXPECT_EQ(entry.pageEntryName, "pages.dat");
    }
    ASSERT_EQ(root.globals.size(), 2u);
    EXPECT_EQ(root.globals[0].name, "score");
    EXPECT_EQ(root.globals[0].kind, 2);
    EXPECT_EQ(root.globals[0].initialValue, 5);
    // Right after the load the current value equals the initial one, 5; assignments and tests work
    // on the current value only.
    EXPECT_EQ(root.globals[0].currentValue, 5);
    EXPECT_EQ(root.globals[1].name, "negative");
    EXPECT_EQ(root.globals[1].kind, 0);
    // The value is read as signed: -3 must not come back as a large positive number.
    EXPECT_EQ(root.globals[1].currentValue, -3);

    ASSERT_EQ(root.toc.size(), 2u);
    EXPECT_EQ(root.toc[0].title, "第一章 はじまり");
    EXPECT_EQ(idText(root.toc[0].targetEntryId), "p00001");
    // The first contents line names an entry but no place in it, and a missing anchor is shown as
    // a blank id. The second line has both ids.
    EXPECT_TRUE(isBlankId(root.toc[0].anchorId));
    EXPECT_EQ(idText(root.toc[1].targetEntryId), "p00002");
    EXPECT_EQ(idText(root.toc[1].anchorId), "a00002");

    ASSERT_TRUE(root.displayRecord.has_value());
    const DisplayRecord& display = *root.displayRecord;
    EXPECT_EQ(display.writingDirection, 1);
    EXPECT_EQ(display.holding, 2);
    EXPECT_EQ(display.charSpacing, "narrow");
    EXPECT_EQ(display.lineSpacing, "wide");
    EXPECT_EQ(display.margin, "");
    EXPECT_EQ(display.fontNames, "明朝,ゴシック");
    EXPECT_EQ(display.fontSize, "large");
    EXPECT_EQ(display.bold, 1);
    EXPECT_EQ(display.lineBreakCode1, 3);
    EXPECT_EQ(display.lineBreakCode2, 4);
    EXPECT_EQ(display.lineStartForbidden, "、。」");
    EXPECT_EQ(display.lineEndForbidden, "「");
    EXPECT_EQ(display.thirdLineBreakSet, "ー");
}

TEST(MainDocumentLoader, ABookWithoutDisplayRecordGlobalsOrContents)
{
    // The smallest plan used here: one entry with text. The missing parts must show as an optional
    // without value and as empty lists, without turning the load status into a failure.
    MainDocumentPlan plan;
    plan.entries.push_back(entryPlan("p00001", "text/p1.xml", "<p>a</p>"));
    auto doc = loadDocument(plan);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    EXPECT_FALSE(doc->root.displayRecord.has_value());
    EXPECT_TRUE(doc->root.globals.empty());
    EXPECT_FALSE(doc->root.hasTableOfContents());
    EXPECT_EQ(doc->parse(0), kDocOk);
    EXPECT_EQ(*doc->entry(0).textEntryName, "text/p1.xml");
}

// One entry's segments and anchors as planned, and what the parse must make of them.
// expectedAnchors is in id order, since it is walked in step with the parsed map. A segment index
// of -1 stands both for an end in the first segment and for an end that no segment holds.
struct SegmentCase {
    const char* name;
    DocEntryPlan::SegmentForm form;
    std::vector<DocSegmentPlan> segments;
    std::vector<DocAnchorPlan> anchors;
    std::vector<ContentSegment> expected;
    // One past the last byte the segments cover, which can be less than the size of the text: the
    // by-reference case ends at byte 36 of a 40-byte text and gives 37.
    std::uint32_t textLength;
    // id, start, end, start segment, end segment
    std::vector<std::tuple<const char*, int, int, int, int>> expectedAnchors;
};

// Here last is the position of the last byte, included in the segment. The by-reference form uses
// it for the final segment only, so that case passes 0 for the others.
DocSegmentPlan segmentPlan(
    std::uint32_t start, std::uint32_t last, const char* prefix, const char* suffix, std::uint8_t flag = 0)
{
    DocSegmentPlan segment;
    segment.start = start;
    segment.last = last;
    segment.prefix = prefix;
    segment.suffix = suffix;
    segment.flag = flag;
    return segment;
}

// The expected side counts a length where the plan names a last byte: a plan of 10 to 29 is
// expected as start 10, length 20.
ContentSegment segmentOf(
    std::uint32_t start, std::uint32_t length, const char* prefix, const char* suffix, std::uint8_t flag = 0)
{
    ContentSegment segment;
    segment.start = start;
    segment.length = length;
    segment.prefix = prefix;
    segment.suffix = suffix;
    segment.flag = flag;
    return segment;
}

// Both segment forms: in place the length is last - first + 1; by reference it runs to the next
// segment's start (the last one to the last byte) and the texts are wrapped in <t>..</t>.
// Anchors are kept sorted by id, a repeated id is dropped, and each knows the segments (from the
// second on) that hold its ends; by reference their ids are "CR" and four bytes.
TEST(MainDocumentLoader, SegmentsAndAnchorsOfBothForms)
{
    // The in-place segments 0 to 9, 10 to 29 and 30 to 39 cover these 40 bytes exactly, and an
    // entry planned without segments gets a single one of length 40.
    const QByteArray text(40, 'x');
    // By reference the segment starting at 10 runs to the next start, 25 - 10 = 15 bytes, and the
    // last one has 36 - 25 + 1 = 12. Of the two a00001 anchors the first, 3 to 4, stays. Anchor
    // a00002 runs from 12 to 31 and so lies in segments 1 and 2, while a00003 ends at 45, beyond
    // the text, and gets -1 there. A by-reference anchor ends one after its start, 11 giving 12,
    // whatever end the plan has.
    const SegmentCase cases[] = {
        { "whole text in place", DocEntryPlan::SegmentForm::InPlace, {}, {}, { segmentOf(0, 40, "", "") }, 40,
            {} },
        { "in place", DocEntryPlan::SegmentForm::InPlace,
            { segmentPlan(0, 9, "", "</p>"), segmentPlan(10, 29, "<p>", "</b></p>"),
                segmentPlan(30, 39, "<p><b>", "") },
            { { "a00002", 12, 31 }, { "a00001", 3, 4 }, { "a00001", 20, 21 }, { "a00003", 39, 45 } },
            { segmentOf(0, 10, "", "</p>"), segmentOf(10, 20, "<p>", "</b></p>"),
                segmentOf(30, 10, "<p><b>", "") },
            40, { { "a00001", 3, 4, -1, -1 }, { "a00002", 12, 31, 1, 2 }, { "a00003", 39, 45, 2, -1 } } },
        { "by reference", DocEntryPlan::SegmentForm::ByReference,
            { segmentPlan(0, 0, "", "</p>", 1), segmentPlan(10, 0, "<p>", "", 0),
                segmentPlan(25, 36, "<p>", "", 2) },
            { { "0001", 11, 0 }, { "0000", 2, 0 } },
            { segmentOf(0, 10, "<t>", "</p></t>", 1), segmentOf(10, 15, "<t><p>", "</t>", 0),
                segmentOf(25, 12, "<t><p>", "</t>", 2) },
            37, { { "CR0000", 2, 3, -1, -1 }, { "CR0001", 11, 12, 1, 1 } } },
        { "whole text by reference", DocEntryPlan::SegmentForm::ByReference, {}, {},
            { segmentOf(0, 40, "<t>", "</t>") }, 40, {} },
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDocumentPlan plan;
        DocEntryPlan entry = entryPlan("p00001", "text/p1.xml", text);
        entry.form = c.form;
        entry.segments = c.segments;
        entry.anchors = c.anchors;
        plan.entries.push_back(entry);
        auto doc = loadDocument(plan);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->loadStatus, kDocOk);
        ASSERT_EQ(doc->parse(0), kDocOk);
        const BookEntry& parsed = doc->entry(0);
        ASSERT_EQ(parsed.segments.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parsed.segments[i].start, c.expected[i].start);
            EXPECT_EQ(parsed.segments[i].length, c.expected[i].length);
            EXPECT_EQ(parsed.segments[i].prefix, c.expected[i].prefix);
            EXPECT_EQ(parsed.segments[i].suffix, c.expected[i].suffix);
            EXPECT_EQ(parsed.segments[i].flag, c.expected[i].flag);
        }
        EXPECT_EQ(parsed.textLength, c.textLength);
        // The iterator below is dereferenced once for each expected anchor, so the sizes must
        // agree before the walk starts.
        ASSERT_EQ(parsed.anchors.size(), c.expectedAnchors.size());
        auto it = parsed.anchors.begin();
        for (const auto& [id, start, end, startSegment, endSegment] : c.expectedAnchors) {
            SCOPED_TRACE(id);
            EXPECT_EQ(it->first, id);
            EXPECT_EQ(idText(it->second.id), id);
            EXPECT_EQ(it->second.start, start);
            EXPECT_EQ(it->second.end, end);
            EXPECT_EQ(it->second.startSegment, startSegment);
            EXPECT_EQ(it->second.endSegment, endSegment);
            // The lookup must give the address of the anchor stored in the map, not of a copy.
            EXPECT_EQ(parsed.findAnchor(id), &it->second);
            ++it;
        }
    }
}

// An entry without text has no segment: the page parse has nothing to read, and the entry has
// neither segments nor anchors.
TEST(MainDocumentLoader, AnEntryWithoutSegmentsHasNothingToRead)
{
    MainDocumentPlan plan;
    DocEntryPlan entry = entryPlan("p00001", "text/empty.xml", "");
    // The anchor is planned although the text is empty, so the empty anchor list below comes from
    // the parse ending early and not from an entry without anchors.
    entry.anchors = { { "a00001", 0, 1 } };
    plan.entries.push_back(entry);
    auto doc = loadDocument(plan);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    EXPECT_EQ(doc->parse(0), kDocNothing);
    EXPECT_TRUE(doc->entry(0).segments.empty());
    EXPECT_TRUE(doc->entry(0).anchors.empty());
}

// At the first parse the entry's variables take the values the user data brought, by name; a
// re-parse keeps the values as they are now, in the same list.
TEST(MainDocumentLoader, VariablesTakeSavedStatesAndKeepValuesAcrossReparse)
{
    auto doc = loadDocument(richMainDocument());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    BookEntry& entry = doc->entry(0);
    // The saved state differs from the planned variable in its initial value too, 0xFF against 7.
    // After the parse only the current value 42 may have been taken over; the initial value stays
    // the one from the document.
    ObjectState saved;
    saved.kind = 2;
    saved.initialValue = 0xFF;
    saved.name = "count";
    saved.currentValue = 42;
    // No variable of the entry is called this, so the state must be dropped. Were it appended, the
    // list would have three items and not two.
    ObjectState stranger = saved;
    stranger.name = "gone";
    // The same member holds the user data's states before the first parse and the entry's
    // variables after it, so the states have to be set before parse is called.
    entry.record.objectStates = { saved, stranger };

    ASSERT_EQ(doc->parse(0), kDocOk);
    ASSERT_TRUE(entry.variablesRead);
    ASSERT_EQ(entry.record.objectStates.size(), 2u);
    EXPECT_EQ(entry.record.objectStates[0].name, "open");
    // No saved state is named open, so this variable keeps its own starting value.
    EXPECT_EQ(entry.record.objectStates[0].currentValue, 0);
    EXPECT_EQ(entry.record.objectStates[1].name, "count");
    EXPECT_EQ(entry.record.objectStates[1].kind, 2);
    EXPECT_EQ(entry.record.objectStates[1].initialValue, 7);
    EXPECT_EQ(entry.record.objectStates[1].currentValue, 42);

    entry.record.objectStates[0].currentValue = 1;
    // Remembers where the items lie. Nodes keep plain pointers to them, so a re-parse that built a
    // new list, even with equal values, would have to fail here.
    const VariableRecord* list = entry.record.objectStates.data();
    // Drops the parsed page but not the variables: the value 1 set above must still be there after
    // the next parse, not the starting value 0.
    entry.releasePage();
    ASSERT_EQ(doc->parse(0), kDocOk);
    ASSERT_EQ(entry.record.objectStates.size(), 2u);
    EXPECT_EQ(entry.record.objectStates.data(), list);
    EXPECT_EQ(entry.record.objectStates[0].currentValue, 1);
    EXPECT_EQ(entry.record.objectStates[1].currentValue, 42);
    // The nodes of the new parse point into the kept list.
    ASSERT_FALSE(entry.objects.empty());
    ASSERT_FALSE(entry.objects[0].areas.empty());
    const auto& reference = static_cast<const VariableReferenceNode&>(*entry.objects[0].areas[1]);
    EXPECT_EQ(reference.variable, &entry.record.objectStates[0]);

    // An entry whose variable record counts none has no variables.
    ASSERT_EQ(doc->parse(1), kDocOk);
    // The flag tells an entry whose variables were read and are none from one that was not parsed
    // yet; the empty list alone could mean either.
    EXPECT_TRUE(doc->entry(1).variablesRead);
    EXPECT_TRUE(doc->entry(1).record.objectStates.empty());
}

// Node has to be the class that belongs to kind, because static_cast checks nothing at run time.
// The reference is good only as long as the list that owns the node.
template <typename Node> const Node& nodeAs(const NodePtr& node, NodeKind kind)
{
    EXPECT_EQ(node->kind, kind);
    return static_cast<const Node&>(*node);
}

// Objects: the kind sets the mode (0 gives 1, 1 gives 0, 2 gives 2); the condition of an object's
// block gives its areas (links with packed points, variable references; a skipped test makes
// none); its action list gives the actions of every kind, a skipped action making none.
TEST(MainDocumentLoader, ObjectsAreasAndActions)
{
    auto doc = loadDocument(richMainDocument());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    ASSERT_EQ(doc->parse(0), kDocOk);
    const BookEntry& entry = doc->entry(0);
    ASSERT_EQ(entry.objects.size(), 3u);
    EXPECT_EQ(entry.objects[0].mode, 1);
    EXPECT_EQ(entry.objects[1].mode, 0);
    EXPECT_EQ(entry.objects[2].mode, 2);

    const PageObject& first = entry.objects[0];
    EXPECT_EQ(first.value, 9);
    ASSERT_EQ(first.areas.size(), 2u);
    const auto& link = nodeAs<LinkAreaNode>(first.areas[0], NodeKind::LinkArea);
    // The link type decides which ids are filled: 0x21 has a target entry and an anchor, 2 an
    // anchor and a second id, and 0x22 a target entry and a second id. The ones checked as unused
    // are blank.
    EXPECT_EQ(link.linkType, 0x21);
    EXPECT_EQ(idText(link.targetId), "p00002");
    EXPECT_EQ(idText(link.anchorId), "a00002");
    EXPECT_TRUE(isBlankId(link.secondId));
    // A point is packed with its first number in the upper 16 bits and its second in the lower: 10
    // and 20 give 10 * 65536 + 20 = 655380. The value 65535 fills the upper half completely, so
    // the shift has to be done unsigned.
    EXPECT_EQ(link.points,
        (std::vector<std::uint32_t> { (10u << 16) | 20u, (300u << 16) | 0u, (65535u << 16) | 1u }));
    EXPECT_EQ(link.flag, 7);
    const auto& reference = nodeAs<VariableReferenceNode>(first.areas[1], NodeKind::VariableReference);
    EXPECT_FALSE(reference.global);
    // Compares addresses: the node must refer to the entry's live variable, so that later changes
    // of its value are seen.
    EXPECT_EQ(reference.variable, &entry.record.objectStates[0]);

    ASSERT_EQ(entry.objects[1].areas.size(), 1u);
    const auto& second = nodeAs<LinkAreaNode>(entry.objects[1].areas[0], NodeKind::LinkArea);
    EXPECT_EQ(second.linkType, 2);
    EXPECT_EQ(idText(second.anchorId), "a00001");
    EXPECT_EQ(idText(second.secondId), "c00001");
    EXPECT_TRUE(second.points.empty());
    ASSERT_EQ(entry.objects[2].areas.size(), 1u);
    const auto& third = nodeAs<LinkAreaNode>(entry.objects[2].areas[0], NodeKind::LinkArea);
    EXPECT_EQ(third.linkType, 0x22);
    EXPECT_EQ(idText(third.targetId), "p00001");
    EXPECT_EQ(idText(third.secondId), "c00002");

    const NodeList& actions = first.actions;
    const NodeKind kinds[]
        = { NodeKind::Object, NodeKind::Object, NodeKind::Jump, NodeKind::Jump, NodeKind::ObjectDisplay,
              NodeKind::Assignment, NodeKind::Assignment, NodeKind::Mask, NodeKind::ConditionalBlock };
    // Fixes the size before the nodes are taken by index below. The order is that of the plan, but
    // the skipped action leaves no gap, so nodes after it sit one place earlier than their plans.
    ASSERT_EQ(actions.size(), std::size(kinds));
    for (std::size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->kind, kinds[i]) << i;

    const auto& image = static_cast<const ObjectNode&>(*actions[0]);
    EXPECT_EQ(image.text, "picture");
    EXPECT_EQ(image.type, 1);
    EXPECT_EQ(idText(image.id), "o00001");
    EXPECT_TRUE(isBlankId(image.secondId));
    EXPECT_EQ(image.mimeType, "image/png");
    EXPECT_EQ(image.sourceEntry, "img/flower.png");
    const auto& event = static_cast<const ObjectNode&>(*actions[1]);
    EXPECT_EQ(event.type, 2);
    EXPECT_EQ(idText(event.secondId), "o00003");
    // An object planned without a MIME type gives an empty string here.
    EXPECT_EQ(event.mimeType, "");

    const auto& web = static_cast<const JumpNode&>(*actions[2]);
    EXPECT_EQ(web.text, "web");
    EXPECT_EQ(web.targetText, "http://localhost/page");
    // A jump to an address carries it as text and has blank ids. The next jump is the opposite:
    // ids are set and the text is absent, which is not the same as empty.
    EXPECT_TRUE(isBlankId(web.targetEntryId));
    EXPECT_TRUE(isBlankId(web.anchorId));
    const auto& jump = static_cast<const JumpNode&>(*actions[3]);
    EXPECT_FALSE(jump.targetText.has_value());
    EXPECT_EQ(idText(jump.targetEntryId), "p00002");
    EXPECT_EQ(idText(jump.anchorId), "a00002");
    EXPECT_EQ(jump.type, 2);

    const auto& display = static_cast<const ObjectDisplayNode&>(*actions[4]);
    EXPECT_EQ(idText(display.id), "o00001");
    // Six separate bits, together 0xFC; the two lowest stay clear.
    EXPECT_EQ(display.flags, 0x80 | 0x40 | 0x20 | 0x10 | 0x08 | 0x04);
    EXPECT_EQ(display.firstColour, (std::array<std::uint8_t, 3> { 10, 20, 30 }));
    EXPECT_EQ(display.secondColour, (std::array<std::uint8_t, 3> { 90, 90, 90 }));

    const auto& local = static_cast<const AssignmentNode&>(*actions[5]);
    EXPECT_FALSE(local.global);
    // A local assignment points into the entry's own variables and a global one into the
    // document's globals. Both lists must therefore keep their items in place as long as the nodes
    // exist.
    EXPECT_EQ(local.variable, &entry.record.objectStates[1]);
    EXPECT_EQ(local.value, -12);
    const auto& global = static_cast<const AssignmentNode&>(*actions[6]);
    EXPECT_TRUE(global.global);
    EXPECT_EQ(global.variable, &doc->root.globals[0]);
    EXPECT_EQ(global.value, 1);

    const auto& mask = static_cast<const MaskNode&>(*actions[7]);
    EXPECT_EQ(mask.text, "mask");
    EXPECT_EQ(mask.idType, 2);
    EXPECT_EQ(idText(mask.secondId), "c00001");
    // Unlike the assignments, the mask is checked by the name of its variable together with a
    // scope, not by a pointer.
    EXPECT_EQ(mask.variableName, "open");
    EXPECT_EQ(mask.scope, 0);
    EXPECT_EQ(mask.hasColour, 1);
    EXPECT_EQ(mask.colour, (std::array<std::uint8_t, 3> { 200, 0, 0 }));
    EXPECT_EQ(mask.toggle, 1);
}

// The entry's own action list: a conditional block whose condition nests an any-of in an
// all-of, with a further branch and an otherwise list; evaluation follows the variables.
TEST(MainDocumentLoader, ConditionalBlocksWithNestedGroupsBranchesAndOtherwise)
{
    auto doc = loadDocument(richMainDocument());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    ASSERT_EQ(doc->parse(0), kDocOk);
    BookEntry& entry = doc->entry(0);
    // The entry and the block each carry a display value, 5 here and 4 below; different numbers
    // make a mix-up visible.
    EXPECT_EQ(entry.displayValue, 5);
    ASSERT_EQ(entry.actions.size(), 1u);
    const auto& block = nodeAs<ConditionalBlockNode>(entry.actions[0], NodeKind::ConditionalBlock);
    ASSERT_NE(block.condition, nullptr);
    const auto& allOf = nodeAs<GroupNode>(block.condition, NodeKind::AllOf);
    ASSERT_EQ(allOf.children.size(), 2u);
    const auto& scoreTest = nodeAs<ComparisonNode>(allOf.children[0], NodeKind::Comparison);
    EXPECT_TRUE(scoreTest.global);
    EXPECT_EQ(scoreTest.variable, &doc->root.globals[0]);
    // Operator 5 stands for "at least", as the evaluation below shows; the constant is 5 as well,
    // by coincidence.
    EXPECT_EQ(scoreTest.op, 5);
    EXPECT_EQ(scoreTest.constant, 5);
    const auto& anyOf = nodeAs<GroupNode>(allOf.children[1], NodeKind::AnyOf);
    ASSERT_EQ(anyOf.children.size(), 2u);
    EXPECT_EQ(block.displayValue, 4);
    ASSERT_EQ(block.thenList.size(), 1u);
    EXPECT_EQ(block.thenList[0]->kind, NodeKind::Jump);
    // A further branch is a block of its own, chained through next with its own condition and
    // list. The chain ends with null, and the otherwise list hangs on the first block.
    ASSERT_NE(block.next, nullptr);
    EXPECT_EQ(nodeAs<ComparisonNode>(block.next->condition, NodeKind::Comparison).op, 2);
    ASSERT_EQ(block.next->thenList.size(), 1u);
    EXPECT_EQ(block.next->next, nullptr);
    ASSERT_TRUE(block.otherwise.has_value());
    ASSERT_EQ(block.otherwise->size(), 1u);
    EXPECT_EQ((*block.otherwise)[0]->kind, NodeKind::Assignment);

    // score >= 5 and (count == 1 or count == 7): count starts at 7.
    int result = -1;
    EXPECT_EQ(block.condition->evaluate(&result), 0);
    EXPECT_EQ(result, 1);
    // With count at 2 neither 1 nor 7 matches, so the any-of fails and takes the all-of with it.
    // No new parse is needed, because the comparison reads the variable through its pointer.
    entry.record.objectStates[1].currentValue = 2;
    EXPECT_EQ(block.condition->evaluate(&result), 0);
    EXPECT_EQ(result, 0);
    // A count of 1 makes the any-of true again, so the 0 below can only come from the score, 4,
    // being under 5.
    entry.record.objectStates[1].currentValue = 1;
    doc->root.globals[0].currentValue = 4;
    EXPECT_EQ(block.condition->evaluate(&result), 0);
    EXPECT_EQ(result, 0);
}

// A referenced entry is read once and then served from the cache, at load and at every parse.
TEST(MainDocumentLoader, ReferencedEntriesAreReadOnce)
{
    auto doc = loadDocument(richMainDocument());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->loadStatus, kDocOk);
    // The second round parses each entry again, so an entry read per parse and not cached would be
    // counted more than once.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < doc->root.volume->entries.size(); ++i)
            EXPECT_LE(doc->parse(int(i)), kDocNothing);
    }
    // The counts cover the load and both rounds together.
    EXPECT_EQ(doc->source.reads["pages.dat"], 1);
    EXPECT_EQ(doc->source.reads["refs.dat"], 1);
    EXPECT_EQ(doc->source.reads["segments.dat"], 1);
    // The page parse only records the name of the text entry and does not read it. count is used
    // because the index operator would add the name to the map.
    EXPECT_EQ(doc->source.reads.count("text/p1.xml"), 0u);
    int status = -1;
    // Asks for an entry that is already cached; the offset given with the call must still be set
    // on the entry that comes back.
    RefEntry* pages = findOrLoadRefEntry(doc->root, doc->source, "pages.dat", 17, &status);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(status, kDocOk);
    EXPECT_EQ(pages->offset, 17u);
    // A missing entry gives null and a parse error here, whereas objectSource reports the same
    // situation as nothing to read.
    EXPECT_EQ(findOrLoadRefEntry(doc->root, doc->source, "missing.dat", 0, &status), nullptr);
    EXPECT_EQ(status, kDocParseError);
}

// An object's source record gives its MIME type and entry; an unreadable entry gives 1, a
// record of another tag or an offset past the entry 9.
TEST(MainDocumentLoader, ObjectSourceRecords)
{
    auto doc = loadDocument(richMainDocument());
    ASSERT_TRUE(doc);
    const std::vector<std::uint8_t>& refs = doc->source.entries.at("refs.dat");
    const std::string mime = "image/png";
    const auto found = std::search(refs.begin(), refs.end(), mime.begin(), mime.end());
    // The offset is computed from this position, so a failed search must end the test first.
    ASSERT_NE(found, refs.end());
    // The record starts 8 bytes before its MIME type, and the 2-byte tag and 4-byte length are the
    // first 6 of them.
    const auto offset = std::uint32_t(found - refs.begin()) - 8;
    std::string type = "-";
    std::string entry = "-";
    EXPECT_EQ(objectSource(doc->root, doc->source, "refs.dat", offset, type, entry), kDocOk);
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(entry, "img/flower.png");
    // Both strings go back to a marker, so that the checks at the end prove that none of the
    // failing calls wrote to them.
    type = entry = "-";
    EXPECT_EQ(objectSource(doc->root, doc->source, "missing.dat", 0, type, entry), kDocNothing);
    // One byte further on, the bytes read as the tag are no longer those of a source record.
    EXPECT_EQ(objectSource(doc->root, doc->source, "refs.dat", offset + 1, type, entry), kDocParseError);
    // The size itself is the first offset outside the entry, the tightest case of reading past the
    // end.
    EXPECT_EQ(objectSource(doc->root, doc->source, "refs.dat", std::uint32_t(refs.size()), type, entry),
        kDocParseError);
    EXPECT_EQ(type, "-");
    EXPECT_EQ(entry, "-");
}

// Records whose end byte is not 0 carry fields this reader does not know: it goes on at the
// record's end, and the model is the same as without them.
TEST(MainDocumentLoader, NonZeroEndBytesSkipToTheRecordEnd)
{
    auto plain = loadDocument(richMainDocument());
    MainDocumentPlan plan = richMainDocument();
    plan.damage["nonZeroEndByte"] = "";
    auto extended = loadDocument(plan);
    // Both documents have to exist before either is used below.
    ASSERT_TRUE(plain && extended);
    ASSERT_EQ(plain->loadStatus, kDocOk);
    ASSERT_EQ(extended->loadStatus, kDocOk);
    EXPECT_EQ(describeDocument(extended->root), describeDocument(plain->root));
    for (std::size_t i = 0; i < plain->root.volume->entries.size(); ++i) {
        SCOPED_TRACE(i);
        const int status = plain->parse(int(i));
        // The statuses are compared with each other and not with kDocOk, so an entry with nothing
        // to read only has to behave the same in both documents.
        EXPECT_EQ(extended->parse(int(i)), status);
        EXPECT_EQ(describeEntry(extended->entry(int(i))), describeEntry(plain->entry(int(i))));
    }
    // Two empty descriptions would also be equal, so this makes sure that the comparisons above
    // had something to compare.
    EXPECT_FALSE(describeEntry(plain->entry(0)).empty());
}

// One change to the rich plan and the statuses it must lead to. Load and parse have separate
// statuses because damage inside a page stays unnoticed until that page is parsed.
struct RefusalCase {
    const char* name;
    std::function<void(MainDocumentPlan&)> damage;
    int loadStatus;
    int parseStatus; // of entry 0; -1 when the load leaves no entry 0
    const char* warning; // the message shown, or null
};

// The index counts the plan's actions, including the one that gives no node. The mask is therefore
// action 8 here but node 7 after the parse.
DocActionPlan& firstObjectAction(MainDocumentPlan& plan, int index)
{
    return plan.entries[0].objects[0].block.thenList.items[std::size_t(index)];
}

// Sets the condition of the entry's own block to groups nested `depth` deep around one test.
void nestConditions(MainDocumentPlan& plan, int depth)
{
    DocConditionPlan condition = rich_document::leafOf(rich_document::comparison("count", 0, 0, "7"), 0);
    // Each turn wraps the condition so far in a new group, with kinds 1 and 2 taking turns. A
    // depth of 3 gives a group of kind 1 around one of kind 2 around one of kind 1 around the
    // test.
    for (int i = 0; i < depth; ++i)
        condition = rich_document::groupOf(std::uint8_t(1 + i % 2), { condition }, 0);
    // Replaces the condition of the first branch only; the rest of the block stays intact, so the
    // depth alone decides the outcome.
    plan.entries[0].ownActions->items[0].conditional[0].condition = condition;
}

// Damage gives the status of its kind and never more than what was read.
TEST(MainDocumentLoader, DamagedDocumentsAreRefused)
{
    // Several cases mark a limit from both sides: a text entry name of 79 bytes is accepted and
    // one of 80 refused, and conditions may nest 20 deep but not 40. A failed load can still leave
    // entry 0 usable, as with one entry too many in the count, so its parse is checked even then.
    // The intact case shows that the rich plan itself causes none of the failures.
    const RefusalCase cases[] = {
        { "intact", [](MainDocumentPlan&) {}, kDocOk, kDocOk, nullptr },
        { "entry count beyond the bytes", [](MainDocumentPlan& p) { p.damage["entryCount"] = ""; },
            kDocParseError, -1, nullptr },
        { "entry count one too many",
            [](MainDocumentPlan& p) { p.damage["entryCount"] = QByteArray::number(p.entries.size() + 1); },
            kDocParseError, kDocOk, nullptr },
        { "page reference past its entry", [](MainDocumentPlan& p) { p.damage["pageOffset"] = "p00002"; },
            kDocParseError, kDocOk, nullptr },
        { "unordered segments in place", [](MainDocumentPlan& p) { p.damage["segmentOrder"] = "p00001"; },
            kDocOk, kDocParseError, nullptr },
        { "unordered segments by reference",
            [](MainDocumentPlan& p) {
                // Switching the form makes the same damage key reach the by-reference segment
                // list.
                p.entries[0].form = DocEntryPlan::SegmentForm::ByReference;
                p.damage["segmentOrder"] = "p00001";
            },
            kDocOk, kDocParseError, nullptr },
        { "text entry name of 80 bytes", [](MainDocumentPlan& p) { p.damage["textEntryName80"] = "p00001"; },
            kDocOk, kDocParseError, nullptr },
        { "text entry name of 79 bytes",
            [](MainDocumentPlan& p) { p.entries[0].textEntry = QByteArray(79, 't'); }, kDocOk, kDocOk,
            nullptr },
        { "wrong page tag", [](MainDocumentPlan& p) { p.damage["wrongTag"] = "p00001"; }, kDocOk,
            kDocParseError, nullptr },
        { "object kind 3", [](MainDocumentPlan& p) { p.entries[0].objects[0].kind = 3; }, kDocOk,
            kDocParseError, nullptr },
        { "object action list without mode 3",
            [](MainDocumentPlan& p) { p.entries[0].objects[0].block.thenList.mode = 0; }, kDocOk,
            kDocParseError, nullptr },
        { "entry action list with mode 3", [](MainDocumentPlan& p) { p.entries[0].ownActions->mode = 3; },
            kDocOk, kDocParseError, nullptr },
        { "all of in an object's condition",
            [](MainDocumentPlan& p) { p.entries[0].objects[0].block.condition.kind = 1; }, kDocOk,
            kDocParseError, nullptr },
        { "a further branch in an object's block",
            [](MainDocumentPlan& p) {
                DocConditionalPlan& block = p.entries[0].objects[1].block;
                // The added branch repeats the block's own condition and list, which are valid, so
                // the refusal is caused by there being a branch at all.
                block.branches.push_back({ block.condition, block.thenList });
            },
            kDocOk, kDocParseError, nullptr },
        { "an otherwise list in an object's block",
            [](MainDocumentPlan& p) {
                // The list is a copy of the valid one, so only its presence in an object's block
                // can be the reason for the refusal.
                p.entries[0].objects[1].block.otherwise = p.entries[0].objects[1].block.thenList;
            },
            kDocOk, kDocParseError, nullptr },
        { "comparison operator 6",
            [](MainDocumentPlan& p) {
                // The intact plan uses operator 5 in this very test, so 6 is the next number up.
                p.entries[0].ownActions->items[0].conditional[0].condition.children[0].test.op = 6;
            },
            kDocOk, kDocParseError, nullptr },
        { "negative link point",
            [](MainDocumentPlan& p) {
                // A negative coordinate ends the parse with kDocNothing and not with a parse
                // error, unlike the other damage in this table.
                p.entries[0].objects[0].block.condition.children[0].test.points.push_back({ 4096, -1 });
            },
            kDocOk, kDocNothing, nullptr },
        { "mask id type 3", [](MainDocumentPlan& p) { firstObjectAction(p, 8).idType = 3; }, kDocOk,
            kDocParseError, "マスク対象のID番号タイプエラー" },
        { "mask scope 2", [](MainDocumentPlan& p) { firstObjectAction(p, 8).scope = 2; }, kDocOk,
            kDocParseError, "マスク対象のscopeエラー" },
        { "object source name of 108 bytes",
            [](MainDocumentPlan& p) { firstObjectAction(p, 0).sourceEntry = QByteArray(108, 's'); }, kDocOk,
            kDocParseError, nullptr },
        { "conditions nested 20 deep", [](MainDocumentPlan& p) { nestConditions(p, 20); }, kDocOk, kDocOk,
            nullptr },
        { "conditions nested 40 deep", [](MainDocumentPlan& p) { nestConditions(p, 40); }, kDocOk,
            kDocParseError, nullptr },
        { "MIME type of 16 bytes",
            [](MainDocumentPlan& p) { firstObjectAction(p, 0).mimeType = QByteArray(16, 'm'); }, kDocOk,
            kDocParseError, nullptr },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the load, so the warnings counted below belong to
        // this case alone.
        RecordingFrontEnd frontEnd;
        MainDocumentPlan plan = richMainDocument();
        c.damage(plan);
        auto doc = loadDocument(plan);
        // The writer has to accept the damaged plan; otherwise the loader would not be tested at
        // all.
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->loadStatus, c.loadStatus);
        if (c.parseStatus < 0) {
            // Either no volume or a volume without entries will do, since in both cases there is
            // no entry 0 to parse.
            EXPECT_TRUE(doc->root.volume == nullptr || doc->root.volume->entries.empty());
        } else {
            ASSERT_NE(doc->root.volume, nullptr);
            EXPECT_EQ(doc->parse(0), c.parseStatus);
        }
        if (c.warning != nullptr) {
            // The message must be shown exactly once; a second one for the same damage would fail
            // here.
            ASSERT_EQ(frontEnd.warnings.size(), 1u);
            EXPECT_EQ(frontEnd.warnings[0].text, QString::fromUtf8(c.warning));
        } else {
            EXPECT_TRUE(frontEnd.warnings.empty());
        }
    }
}

// A failed load keeps what it read before the failure: here the first entry and the globals.
TEST(MainDocumentLoader, AFailedLoadKeepsWhatWasRead)
{
    MainDocumentPlan plan = richMainDocument();
    plan.damage["pageOffset"] = "p00002";
    auto doc = loadDocument(plan);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->loadStatus, kDocParseError);
    ASSERT_NE(doc->root.volume, nullptr);
    // The second entry is in the list, with its identifier, although its page reference was the
    // one that failed: an entry is added before its page is resolved. The entries after it are not
    // reached.
    ASSERT_EQ(doc->root.volume->entries.size(), 2u);
    EXPECT_EQ(std::string(doc->entry(1).record.identifier, 6), "p00002");
    // The globals are complete and the contents empty, which shows the order of the load: globals
    // before the failing entry, table of contents after it.
    EXPECT_EQ(doc->root.globals.size(), 2u);
    EXPECT_FALSE(doc->root.hasTableOfContents());
    EXPECT_EQ(doc->parse(0), kDocOk);

    struct MissingCase {
        const char* name;
        std::function<void(MemoryEntrySource&)> spoil;
    };
    const MissingCase missing[] = {
        { "no main entry", [](MemoryEntrySource& s) { s.mainName.clear(); } },
        { "main entry unreadable", [](MemoryEntrySource& s) { s.unreadable.insert("main.bvf"); } },
        { "content entry unreadable", [](MemoryEntrySource& s) { s.unreadable.insert("content.dat"); } },
        { "page entry unreadable", [](MemoryEntrySource& s) { s.unreadable.insert("pages.dat"); } },
    };
    for (const MissingCase& c : missing) {
        SCOPED_TRACE(c.name);
        // Starts from a document that loaded well and spoils only its source, so the second load
        // meets a root that is already filled. It must fail all the same: entries cached by the
        // first load may not stand in for ones that can no longer be read.
        auto intact = loadDocument(richMainDocument());
        ASSERT_TRUE(intact);
        c.spoil(intact->source);
        EXPECT_EQ(documentLoad(intact->root, intact->source), kDocParseError);
    }
}

} // namespace
