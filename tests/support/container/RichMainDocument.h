// A main document that uses every record the loader knows: global and entry variables, a table
// of contents, a display record, segments in place and by reference, anchors, objects of the
// three kinds with links, variable references and skipped tests, every kind of action, and a
// conditional block with nested groups, a further branch and an otherwise list. Tests check the
// loaded model against it; the fuzz seeds start from it.
#pragma once

#include "writers/container/MainDocumentWriter.h"

namespace rich_document {

// Sets only the fields a comparison uses; the rest of the plan keeps its defaults. Scope 0 goes
// with the variables an entry declares (open, count) and scope 1 with the globals (score). The
// constant is text even when it is a number, as in "5".
inline DocTestPlan comparison(const char* variable, std::uint8_t scope, std::uint8_t op, const char* constant)
{
    DocTestPlan test;
    test.kind = DocTestPlan::Kind::Comparison;
    test.variable = variable;
    test.scope = scope;
    test.op = op;
    test.constant = constant;
    return test;
}

// Ids here are six characters wide. A caller with no id to give passes six blanks, not an empty
// string, as the area link does for its second id.
inline DocTestPlan link(std::uint8_t type, const char* target, const char* anchor, const char* second)
{
    DocTestPlan test;
    test.kind = DocTestPlan::Kind::Link;
    test.linkType = type;
    test.targetEntryId = target;
    test.anchorId = anchor;
    test.secondId = second;
    return test;
}

// The caller picks the context by place: 2 in the conditions of objects, 0 in the entry's own
// block and also in the inline block, although that one sits in an object's action list.
inline DocConditionPlan leafOf(const DocTestPlan& test, std::uint8_t context)
{
    DocConditionPlan condition;
    condition.context = context;
    condition.test = test;
    return condition;
}

// The context goes to the group alone and is not handed down, so each leaf and nested group has to
// be built with its own matching value.
inline DocConditionPlan groupOf(
    std::uint8_t kind, std::vector<DocConditionPlan> children, std::uint8_t context)
{
    DocConditionPlan condition;
    condition.kind = kind;
    condition.context = context;
    condition.children = std::move(children);
    return condition;
}

// Sets an anchor even when it is only blanks, and leaves the jump type at its default; a caller
// that needs another type sets it on the returned plan.
inline DocActionPlan jumpTo(const char* entry, const char* anchor)
{
    DocActionPlan action;
    action.kind = DocActionPlan::Kind::Jump;
    action.text = "jump";
    action.targetEntryId = entry;
    action.anchorId = QByteArray(anchor);
    return action;
}

inline DocActionPlan assignment(const char* variable, std::uint8_t scope, const char* value)
{
    DocActionPlan action;
    action.kind = DocActionPlan::Kind::Assignment;
    action.text = "set";
    action.variable = variable;
    action.scope = scope;
    action.value = value;
    return action;
}

// Mode is 3 for the lists of objects and 0 for the entry's own list and the lists inside its
// blocks. The items may be empty, as for the third object.
inline DocActionListPlan listOf(std::uint8_t mode, std::uint8_t value, std::vector<DocActionPlan> items)
{
    DocActionListPlan list;
    list.mode = mode;
    list.value = value;
    list.items = std::move(items);
    return list;
}

// The actions of the first object, in this order: object (type 1), object (type 2), web jump,
// entry jump, object display, entry assignment, global assignment, a skipped action, mask, and
// an inline conditional block.
inline std::vector<DocActionPlan> everyAction()
{
    // Each push_back stores a copy, so a plan must be complete before it is pushed; a later change
    // to the local would be lost.
    std::vector<DocActionPlan> actions;
    DocActionPlan image;
    image.kind = DocActionPlan::Kind::Object;
    image.text = "picture";
    image.objectType = 1;
    image.id = "o00001";
    image.mimeType = "image/png";
    image.sourceEntry = "img/flower.png";
    actions.push_back(image);
    DocActionPlan event;
    event.kind = DocActionPlan::Kind::Object;
    event.text = "event";
    event.objectType = 2;
    event.id = "o00002";
    event.secondId = "o00003";
    actions.push_back(event);
    DocActionPlan web;
    web.kind = DocActionPlan::Kind::Jump;
    web.text = "web";
    // A web jump gives its address here and names no entry or anchor, unlike the entry jump that
    // follows.
    web.targetText = QByteArray("http://localhost/page");
    actions.push_back(web);
    DocActionPlan jump = jumpTo("p00002", "a00002");
    jump.jumpType = 2;
    actions.push_back(jump);
    DocActionPlan display;
    display.kind = DocActionPlan::Kind::ObjectDisplay;
    display.text = "show";
    // These two ids are the ones the first two actions declare; rename them together.
    display.id = "o00001";
    display.secondId = "o00002";
    // The bits combine to 0xE4.
    display.displayFlags = 0x80 | 0x40 | 0x20 | 0x04;
    display.firstColour = std::array<std::uint8_t, 3> { 10, 20, 30 };
    display.secondColour = std::array<std::uint8_t, 3> { 90, 90, 90 };
    actions.push_back(display);
    actions.push_back(assignment("count", 0, "-12"));
    actions.push_back(assignment("score", 1, "1"));
    DocActionPlan skipped;
    skipped.kind = DocActionPlan::Kind::Skipped;
    skipped.skippedTag = 0x0295;
    actions.push_back(skipped);
    DocActionPlan mask;
    mask.kind = DocActionPlan::Kind::Mask;
    mask.text = "mask";
    mask.id = "m00001";
    // This is the id of the <c> element in the first entry's text, and "open" is one of that
    // entry's variables, so the list fits that entry only.
    mask.secondId = "c00001";
    mask.variable = "open";
    mask.scope = 0;
    mask.maskColour = std::array<std::uint8_t, 3> { 200, 0, 0 };
    mask.toggle = 1;
    actions.push_back(mask);
    DocActionPlan inlineBlock;
    inlineBlock.kind = DocActionPlan::Kind::Conditional;
    DocConditionalPlan block;
    block.condition = leafOf(comparison("open", 0, 1, "0"), 0);
    block.thenList = listOf(0, 0, { assignment("open", 0, "0") });
    // The block sits in a vector because its lists hold actions again, and a type cannot contain
    // itself by value.
    inlineBlock.conditional.push_back(block);
    actions.push_back(inlineBlock);
    return actions;
}

} // namespace rich_document

// Contents, jumps and links name entries by id, not by position, so a changed entry id must be
// changed in all of them.
inline MainDocumentPlan richMainDocument()
{
    using namespace rich_document;
    MainDocumentPlan plan;
    plan.bookInfoText = "<info/>";
    plan.globals = { { "score", 5, 2 }, { "negative", -3, 0 } };
    plan.toc = { { "第一章 はじまり", "p00001", std::nullopt }, { "二", "p00002", QByteArray("a00002") } };
    DocDisplayPlan display;
    display.writingDirection = 1;
    display.holding = 2;
    display.charSpacing = "narrow";
    display.lineSpacing = "wide";
    display.fontNames = "明朝,ゴシック";
    display.fontSize = "large";
    display.bold = 1;
    display.lineBreakCode1 = 3;
    display.lineBreakCode2 = 4;
    display.lineStartForbidden = "、。」";
    display.lineEndForbidden = "「";
    display.thirdLineBreakSet = "ー";
    plan.display = display;

    DocEntryPlan first;
    first.id = "p00001";
    first.textEntry = "text/p1.xml";
    first.text = "<p>はじめの頁。</p><p><b>太字</b>と<c id=\"c00001\">答</c></p>";
    // Both ends are inclusive: 0 to 23, then 24 to the last position. The text must be set first,
    // since its size gives the last end.
    first.segments = { { 0, 23, "", "", 0 }, { 24, std::uint32_t(first.text.size() - 1), "", "", 0 } };
    // The anchors run backwards, position 30 before 3, so their order here is not text order.
    first.anchors = { { "a00002", 30, 32 }, { "a00001", 3, 5 } };
    first.type = 3;
    first.colourRecord = true;
    first.variables = { { "open", 0, 2 }, { "count", 7, 2 } };
    DocConditionalPlan own;
    // The constants meet the starting values: score starts at 5 and is compared with 5, count
    // starts at 7 and is compared with 1 and 7.
    own.condition = groupOf(1,
        { leafOf(comparison("score", 1, 5, "5"), 0),
            groupOf(2,
                { leafOf(comparison("count", 0, 0, "1"), 0), leafOf(comparison("count", 0, 0, "7"), 0) },
                0) },
        0);
    own.thenList = listOf(0, 4, { jumpTo("p00002", "a00002") });
    own.branches.push_back(
        { leafOf(comparison("score", 1, 2, "0"), 0), listOf(0, 0, { assignment("count", 0, "0") }) });
    own.otherwise = listOf(0, 0, { assignment("score", 1, "0") });
    DocActionPlan ownBlock;
    ownBlock.kind = DocActionPlan::Kind::Conditional;
    ownBlock.conditional.push_back(own);
    first.ownActions = listOf(0, 5, { ownBlock });

    DocTestPlan area = link(0x21, "p00002", "a00002", "      ");
    // In units of 4096, the second point's first coordinate is 300.5 and the third's is 65535, or
    // 268431360, which still fits a signed 32-bit integer.
    area.points = { { 10 * 4096, 20 * 4096 }, { 300 * 4096 + 2048, 0 }, { 65535 * 4096, 4096 + 100 } };
    area.linkByte = 7;
    DocTestPlan reference;
    reference.kind = DocTestPlan::Kind::VariableReference;
    reference.variable = "open";
    DocTestPlan skippedTest;
    skippedTest.kind = DocTestPlan::Kind::Skipped;
    skippedTest.skippedTag = 0x0214;
    DocObjectPlan object0;
    object0.kind = 0;
    object0.block.condition
        = groupOf(2, { leafOf(area, 2), leafOf(reference, 2), leafOf(skippedTest, 2) }, 2);
    object0.block.thenList = listOf(3, 9, everyAction());
    DocObjectPlan object1;
    object1.kind = 1;
    object1.block.condition = leafOf(link(2, "      ", "a00001", "c00001"), 2);
    object1.block.thenList = listOf(3, 0, { jumpTo("p00003", "      ") });
    DocObjectPlan object2;
    object2.kind = 2;
    object2.block.condition = leafOf(link(0x22, "p00001", "a00001", "c00002"), 2);
    object2.block.thenList = listOf(3, 0, {});
    first.objects = { object0, object1, object2 };
    plan.entries.push_back(first);

    DocEntryPlan second;
    second.id = "p00002";
    second.textEntry = "text/p2.xml";
    second.text = "<p>二番目の頁には錨がある。</p><p>続き</p>";
    second.form = DocEntryPlan::SegmentForm::ByReference;
    // Unlike the in-place segments above, these leave the second number at 0, as do the anchors
    // below.
    second.segments = { { 0, 0, "", "", 1 }, { 20, 0, "<p>", "", 0 } };
    second.anchors = { { "0001", 25, 0 }, { "0000", 3, 0 } };
    second.type = 1;
    plan.entries.push_back(second);

    // The smallest entry: id, name and text, with all else left at its defaults. The second
    // object's jump leads here.
    DocEntryPlan third;
    third.id = "p00003";
    third.textEntry = "text/p3.xml";
    third.text = "<p>終わり</p>";
    plan.entries.push_back(third);
    return plan;
}
