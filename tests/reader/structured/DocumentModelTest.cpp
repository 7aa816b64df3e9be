/*
 * Builds document-model objects by hand, without opening a book, and checks how they evaluate,
 * look things up and reset. The helpers make a variable, comparisons that hold or fail against it,
 * and groups of such comparisons; evaluate then returns whether the node could be evaluated and
 * writes the truth value through its pointer. Nodes refer to the variable by plain pointer, so
 * each test keeps the variable alive for as long as it evaluates them. The later tests cover the
 * containers: anchors kept by id, entries found by index or id, and what releasing a page or
 * resetting the root clears.
 */
#include "reader/structured/document/DocumentModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

VariableRecord variableOf(std::int32_t value)
{
    VariableRecord variable;
    variable.kind = 2;
    // The initial value stays 0 while the current one carries the argument, so a comparison
    // reading the wrong field is noticed: 3 equal to 3 would come out as 0.
    variable.initialValue = 0;
    variable.currentValue = value;
    variable.name = "v";
    return variable;
}

// The variable stands on the left. By the rows below, op 0 is equal, 1 not equal, 2 less, 3 less
// or equal, 4 greater and 5 greater or equal.
struct ComparisonCase {
    std::int32_t value;
    std::uint8_t op;
    std::int32_t constant;
    int expected;
};

// Each operator on both sides of its boundary, negative values included.
TEST(DocumentModel, ComparisonEvaluatesEachOperator)
{
    const ComparisonCase cases[] = {
        { 3, 0, 3, 1 },
        { 3, 0, 4, 0 }, //
        { 3, 1, 3, 0 },
        { 3, 1, -3, 1 }, //
        { -5, 2, -4, 1 },
        { -4, 2, -4, 0 }, //
        { -4, 3, -4, 1 },
        { -3, 3, -4, 0 }, //
        { 7, 4, 6, 1 },
        { 6, 4, 6, 0 }, //
        { 6, 5, 6, 1 },
        { 5, 5, 6, 0 },
    };
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " op " << int(c.op) << " " << c.constant);
        VariableRecord variable = variableOf(c.value);
        ComparisonNode node;
        node.variable = &variable;
        node.op = c.op;
        node.constant = c.constant;
        // Neither truth value, so an evaluate that returns 0 without writing the result fails the
        // second check.
        int result = -1;
        EXPECT_EQ(node.evaluate(&result), 0);
        EXPECT_EQ(result, c.expected);
    }
}

// A node that cannot be evaluated says so and leaves the result alone.
TEST(DocumentModel, UnevaluableNodesReportOne)
{
    VariableRecord variable = variableOf(1);
    ComparisonNode noVariable;
    int result = 7;
    EXPECT_EQ(noVariable.evaluate(&result), 1);
    EXPECT_EQ(result, 7);
    ComparisonNode badOperator;
    badOperator.variable = &variable;
    // The first number past the operators 0 to 5.
    badOperator.op = 6;
    EXPECT_EQ(badOperator.evaluate(&result), 1);
    ComparisonNode noResult;
    noResult.variable = &variable;
    EXPECT_EQ(noResult.evaluate(nullptr), 1);
    JumpNode notATest;
    EXPECT_EQ(notATest.evaluate(&result), 1);
    // An empty any-of evaluates normally when it has somewhere to write, so the 1 here comes from
    // the null pointer alone.
    GroupNode group(NodeKind::AnyOf);
    EXPECT_EQ(group.evaluate(nullptr), 1);
    EXPECT_EQ(result, 7);
}

// Compares for equality with the value the variable has at the time of this call: for 4 the
// constant is 4 to hold and 5 to fail. The constant then stays fixed, so changing the variable
// later changes the outcome.
NodePtr comparisonHolding(VariableRecord* variable, bool holds)
{
    auto node = std::make_unique<ComparisonNode>();
    node->variable = variable;
    node->op = 0;
    node->constant = holds ? variable->currentValue : variable->currentValue + 1;
    return node;
}

// Makes one child for each number, in list order. The comparisons share the caller's variable,
// which must outlive the group.
std::unique_ptr<GroupNode> groupOf(
    NodeKind kind, std::initializer_list<int> members, VariableRecord* variable)
{
    auto group = std::make_unique<GroupNode>(kind);
    for (int member : members) {
        if (member < 0)
            group->children.push_back(std::make_unique<ComparisonNode>()); // cannot be evaluated
        else
            group->children.push_back(comparisonHolding(variable, member == 1));
    }
    return group;
}

struct GroupCase {
    NodeKind kind;
    // The list only refers to its numbers. They live as long as the array of cases because that
    // array is initialised in place with nested braces; a copy of a case would not keep them
    // alive.
    std::initializer_list<int> members; // 1 holds, 0 does not, -1 cannot be evaluated
    int expected;
};

// A child that cannot be evaluated counts as not holding, and the group itself still returns 0: {
// -1, 0 } is false under any-of and { 1, -1 } is false under all-of.
TEST(DocumentModel, GroupsCombineTheirChildren)
{
    VariableRecord variable = variableOf(4);
    const GroupCase cases[] = {
        { NodeKind::AnyOf, {}, 0 },
        { NodeKind::AllOf, {}, 1 },
        { NodeKind::AnyOf, { 0, 0, 1 }, 1 },
        { NodeKind::AnyOf, { 0, 0 }, 0 },
        { NodeKind::AnyOf, { -1, 0 }, 0 },
        { NodeKind::AllOf, { 1, 1 }, 1 },
        { NodeKind::AllOf, { 1, 0, 1 }, 0 },
        { NodeKind::AllOf, { 1, -1 }, 0 },
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        auto group = groupOf(c.kind, c.members, &variable);
        int result = -1;
        EXPECT_EQ(group->evaluate(&result), 0);
        EXPECT_EQ(result, c.expected);
    }
}

// all of (any of (no, yes), yes) holds; all of (any of (no, no), yes) does not; any of (all of
// (yes, no), all of ()) holds through the empty all-of.
TEST(DocumentModel, NestedGroupsEvaluateThroughTheirMembers)
{
    VariableRecord variable = variableOf(-2);
    auto outer = std::make_unique<GroupNode>(NodeKind::AllOf);
    outer->children.push_back(groupOf(NodeKind::AnyOf, { 0, 1 }, &variable));
    outer->children.push_back(comparisonHolding(&variable, true));
    int result = -1;
    EXPECT_EQ(outer->evaluate(&result), 0);
    EXPECT_EQ(result, 1);
    // The holding comparison beside it stays, so the change from 1 to 0 comes from the any-of
    // alone.
    outer->children[0] = groupOf(NodeKind::AnyOf, { 0, 0 }, &variable);
    EXPECT_EQ(outer->evaluate(&result), 0);
    EXPECT_EQ(result, 0);

    GroupNode anyOf(NodeKind::AnyOf);
    anyOf.children.push_back(groupOf(NodeKind::AllOf, { 1, 0 }, &variable));
    anyOf.children.push_back(groupOf(NodeKind::AllOf, {}, &variable));
    EXPECT_EQ(anyOf.evaluate(&result), 0);
    EXPECT_EQ(result, 1);
    // The variable's value is read at evaluation time.
    variable.currentValue = 9;
    // This child's constant was fixed at -2 when it was built, so the equality fails now that the
    // variable is 9.
    EXPECT_EQ(outer->children[1]->evaluate(&result), 0);
    EXPECT_EQ(result, 0);
}

EntryAnchor anchorOf(const char* id, std::int32_t start)
{
    EntryAnchor anchor;
    anchor.id = idFromBytes(id);
    anchor.start = start;
    anchor.end = start + 1;
    return anchor;
}

TEST(DocumentModel, AnchorsAreKeyedByIdAndADuplicateIsRefused)
{
    BookEntry entry;
    EXPECT_TRUE(entry.addAnchor(anchorOf("CRb001", 10)));
    EXPECT_TRUE(entry.addAnchor(anchorOf("CRa001", 20)));
    // The refused anchor starts at 30 and the kept one at 10, so the lookup below tells which of
    // them survived.
    EXPECT_FALSE(entry.addAnchor(anchorOf("CRb001", 30)));
    ASSERT_EQ(entry.anchors.size(), 2u);
    // Added second but found first: the anchors iterate in id order, not in the order of adding.
    EXPECT_EQ(entry.anchors.begin()->first, "CRa001");
    ASSERT_NE(entry.findAnchor("CRb001"), nullptr);
    EXPECT_EQ(entry.findAnchor("CRb001")->start, 10);
    EXPECT_EQ(entry.findAnchor("CRc001"), nullptr);
    // The beginning of an id is no match; the whole id has to agree.
    EXPECT_EQ(entry.findAnchor("CRb00"), nullptr);
    EXPECT_EQ(entry.findAnchor(nullptr), nullptr);
}

TEST(DocumentModel, ReleasingAPageKeepsTheVariables)
{
    BookEntry entry;
    entry.textEntryName = "text/p1.xml";
    entry.textLength = 40;
    entry.segments.resize(2);
    entry.objects.resize(1);
    entry.actions.push_back(std::make_unique<JumpNode>());
    entry.addAnchor(anchorOf("a00001", 0));
    entry.record.objectStates.push_back(variableOf(5));
    entry.variablesRead = true;
    // Kept to show that the release leaves the storage itself in place, not just equal values, so
    // pointers to the variables stay valid.
    const VariableRecord* before = entry.record.objectStates.data();

    entry.releasePage();
    EXPECT_FALSE(entry.isParsed());
    EXPECT_EQ(entry.textLength, 0u);
    EXPECT_TRUE(entry.segments.empty());
    EXPECT_TRUE(entry.objects.empty());
    EXPECT_TRUE(entry.actions.empty());
    EXPECT_TRUE(entry.anchors.empty());
    ASSERT_EQ(entry.record.objectStates.size(), 1u);
    EXPECT_EQ(entry.record.objectStates.data(), before);
    EXPECT_EQ(entry.record.objectStates[0].currentValue, 5);
    EXPECT_TRUE(entry.variablesRead);
}

TEST(DocumentModel, VolumeFindsEntriesByIndexAndId)
{
    BookVolume volume;
    for (const char* id : { "p00001", "p00002", "p00002" }) {
        auto entry = std::make_unique<BookEntry>();
        // Copies the six characters without the null that ends the literal.
        std::memcpy(entry->record.identifier, id, 6);
        volume.entries.push_back(std::move(entry));
    }
    EXPECT_EQ(volume.entryAt(-1), nullptr);
    EXPECT_EQ(volume.entryAt(3), nullptr);
    EXPECT_EQ(volume.entryAt(1), volume.entries[1].get());
    // This entry has the same id as entry 1, so the answer 2 shows that the search goes by address
    // and not by id.
    EXPECT_EQ(volume.indexOf(volume.entries[2].get()), 2);
    BookEntry stranger;
    EXPECT_EQ(volume.indexOf(&stranger), -1);
    EXPECT_EQ(volume.findById("p00002"), volume.entries[1].get()); // the first match
    EXPECT_EQ(volume.findById("p00003"), nullptr);
}

TEST(DocumentModel, IdsAndRootReset)
{
    EXPECT_TRUE(isBlankId(blankId()));
    EXPECT_STREQ(blankId().data(), "      ");
    EXPECT_STREQ(idFromBytes("abcdefgh").data(), "abcdef");
    EXPECT_FALSE(isBlankId(idFromBytes("     x")));

    // Each field checked below first gets a value that differs from its reset state, so no check
    // can pass on a default.
    DocumentRoot root;
    root.volume = std::make_unique<BookVolume>();
    root.currentVolumeIndex = 0;
    root.handle = 3;
    root.globals.push_back(variableOf(1));
    root.toc.emplace_back();
    root.refCache.push_back(std::make_unique<RefEntry>());
    root.bookInfoEntryName = "info";
    root.displayRecord.emplace();
    root.reset();
    EXPECT_EQ(root.volume, nullptr);
    EXPECT_EQ(root.currentVolumeIndex, -1);
    EXPECT_EQ(root.handle, -1);
    EXPECT_TRUE(root.globals.empty());
    EXPECT_FALSE(root.hasTableOfContents());
    EXPECT_TRUE(root.refCache.empty());
    EXPECT_TRUE(root.bookInfoEntryName.empty());
    EXPECT_FALSE(root.displayRecord.has_value());
}

} // namespace
