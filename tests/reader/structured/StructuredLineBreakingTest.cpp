// Structured line breaking over hand-made flows: kinsoku, hanging, word wrap with the hyphen of
// a split word, justification, half-width units and unbreakable ruby bases; and the attribute
// values the text handlers read.
#include "reader/structured/layout/EntryFlow.h"
#include "reader/structured/layout/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Expected indices and widths below are worked out for this size: 10 pixels full width, 5 half
// width. The tables hold literal line lengths, indents and rooms that do not follow it, so a new
// value here means new rows there.
constexpr int kSize = 10;

// One item per unit; '\n' is a line break; units between '[' and ']' form one ruby base with
// the reading "るびるび".
EntryFlow flowOf(const std::u16string& text)
{
    EntryFlow flow;
    std::uint32_t group = 0;
    bool inRuby = false;
    for (char16_t unit : text) {
        // The brackets make no item, so the indices the tables expect count characters alone:
        // "あい[字]うえ" is items 0 to 4, with the base at 2.
        if (unit == u'[') {
            flow.rubyTexts.push_back(u"るびるび");
            // Taking the size after the push makes group numbers start at 1: group 1 is
            // rubyTexts[0], and 0 is left to mean that an item has no ruby.
            group = static_cast<std::uint32_t>(flow.rubyTexts.size());
            inRuby = true;
            continue;
        }
        // The number stays in group, but inRuby makes the items that follow take 0. The next
        // opening bracket adds a reading and so gets a new number, which keeps two adjoining bases
        // apart.
        if (unit == u']') {
            inRuby = false;
            continue;
        }
        FlowItem item;
        item.kind = unit == u'\n' ? FlowKind::LineBreak : FlowKind::Char;
        item.unit = unit;
        item.style.charSize = kSize;
        item.rubyGroup = inRuby ? group : 0;
        flow.items.push_back(item);
    }
    return flow;
}

// A row holds a text and what breaking its first line must give. The end index is one past the
// last item on the line, and next is where the following line starts. They differ when a line
// break is used up: "あい\nう" ends at 2 and goes on at 3.
struct BreakCase {
    const char* name;
    std::u16string text;
    bool hangingAllowed;
    std::size_t end;
    std::size_t next;
    bool hung;
    bool hyphen;
    bool justified;
};

// The rows come in pairs that differ in one condition. "ab cdefghijk" has seven letters of its
// word within the 50 pixels and is split at 10 with a hyphen, while "abc defghijk" has six and
// breaks after the blank, at 4.
TEST(StructuredLineBreaking, FirstLineOfTable)
{
    // Lines are 50 pixels: five full-width or ten half-width units.
    const BreakCase cases[] = {
        { "full line keeps its spacing", u"あいうえおか", true, 5, 5, false, false, false },
        { "short line", u"あい", true, 2, 2, false, false, false },
        { "line break", u"あい\nう", true, 2, 3, false, false, false },
        { "line break right at the break is taken", u"あいうえお\nか", true, 5, 6, false, false, false },
        { "hanging full stop", u"あいうえお。か", true, 6, 6, true, false, false },
        { "full stop moves over without hanging", u"あいうえお。か", false, 4, 4, false, false, true },
        { "closing bracket takes the one before", u"あいうえお」か", true, 4, 4, false, false, true },
        { "two line-start marks", u"あいうえお」」か", true, 4, 4, false, false, true },
        { "opening bracket never ends a line", u"あいうえ「おか", true, 4, 4, false, false, true },
        { "seven units of a word on the line: split", u"ab cdefghijk", true, 10, 10, false, true, false },
        { "six units of a word on the line: it goes over", u"abc defghijk", true, 4, 4, false, false, false },
        { "comma stays with its word", u"abcd efgh,ij", true, 5, 5, false, false, false },
        { "blank at the break stays on the line", u"abcdefghij klm", true, 11, 11, false, false, false },
        { "long word split with a hyphen", u"abcdefghijklmn", true, 10, 10, false, true, false },
        { "digits break anywhere without a hyphen", u"12345678901", true, 10, 10, false, false, false },
        { "half-width katakana are half width", u"ｱｲｳｴｵｶｷｸｹｺｻ", true, 10, 10, false, false, false },
        { "ruby base never split", u"あいうえ[漢字]", true, 4, 4, false, false, false },
        { "ruby base spread to its reading", u"あい[字]うえ", true, 4, 4, false, false, false },
    };
    // In "あい[字]うえ" five plain characters would fill the line exactly, but the reading of four
    // characters widens 字 past its 10 pixels. So う still fits, え does not, and the line ends at 4.
    for (const BreakCase& c : cases) {
        const EntryFlow flow = flowOf(c.text);
        LineRules rules;
        rules.lineLength = 50;
        rules.sets = defaultKinsokuSets();
        // Emptying just the hanging set leaves the other kinsoku sets as they were. In "あいうえお。か"
        // the full stop then may neither hang nor start a line, so it takes お over with it: the
        // end falls from 6 to 4 and the four characters left are justified.
        if (!c.hangingAllowed)
            rules.sets.hanging.clear();
        const LineSpan line = breakLine(flow, 0, rules);
        EXPECT_EQ(line.end, c.end) << c.name;
        EXPECT_EQ(line.next, c.next) << c.name;
        EXPECT_EQ(line.hung, c.hung) << c.name;
        EXPECT_EQ(line.hyphen, c.hyphen) << c.name;
        EXPECT_EQ(line.justified, c.justified) << c.name;
        // A hung mark may stand one full character past the line, so "あいうえお。" may be 60 pixels
        // wide on a line of 50. Without a hung mark the width must stay within the line.
        EXPECT_LE(line.width, rules.lineLength + (c.hung ? kSize : 0)) << c.name;
    }
}

TEST(StructuredLineBreaking, AMarkHangsOnlyWhereItsInkStaysOnThePage)
{
    // The room needed is no fixed share of the character size: at 24 pixels it is 8 in vertical
    // text and 12 in horizontal, and at 32 horizontal it drops to 10. That is why sizes and
    // directions are pinned row by row.
    const struct {
        int charSize;
        bool vertical;
        int needed;
    } sizes[] = { { 10, true, 5 }, { 12, false, 6 }, { 16, true, 6 }, { 20, true, 7 }, { 24, true, 8 },
        { 24, false, 12 }, { 32, false, 10 } };
    for (const auto& c : sizes)
        EXPECT_EQ(hangingRoomNeeded(c.charSize, c.vertical), c.needed) << c.charSize << " " << c.vertical;
    // Five characters fill the line; the mark needs 5 pixels past it. With spacing of two pixels
    // or more, a pixel taken from each of the six advances (the mark's own among them) makes up
    // what the room lacks.
    const struct {
        // The room is what lies past the end of the line, in pixels, and the gap is added to the
        // advance of a character. The rows step across both limits: room 5 against 4, and gap 2
        // against 1.
        int room;
        int gap;
        std::size_t end;
        bool hung;
        bool squeezed;
    } cases[] = {
        { 5, 0, 6, true, false },
        { 4, 0, 4, false, false },
        { 0, 0, 4, false, false },
        { 4, 1, 4, false, false },
        { 4, 2, 6, true, true },
        { 0, 2, 6, true, true },
        { 5, 2, 6, true, false },
    };
    for (const auto& c : cases) {
        LineRules rules;
        // The line grows with the gap so that five advances fill it exactly, 50 pixels at gap 0
        // and 60 at gap 2. The full stop, item 5, is then the first thing past the end in every
        // row.
        rules.lineLength = 5 * (kSize + c.gap);
        rules.charGap = c.gap;
        rules.sets = defaultKinsokuSets();
        rules.hangRoom = c.room;
        const LineSpan line = breakLine(flowOf(u"あいうえお。か"), 0, rules);
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", gap " << c.gap);
        EXPECT_EQ(line.end, c.end);
        EXPECT_EQ(line.hung, c.hung);
        EXPECT_EQ(line.squeezed, c.squeezed);
        // A mark that cannot hang takes the character before it to the next line, which leaves
        // four characters on a line meant for five. Such a line is justified; one with a hung mark
        // is already full.
        EXPECT_EQ(line.justified, !c.hung);
        if (c.hung) {
            // The mark counts in the width. At gap 2 six advances of 12 make 72 pixels, and
            // squeezing takes one pixel from each, which leaves 66.
            EXPECT_EQ(line.width, 6 * (kSize + c.gap) - (c.squeezed ? 6 : 0));
        }
    }
}

TEST(StructuredLineBreaking, EveryLineOfALongTextMakesProgressAndFits)
{
    // One repeat mixes brackets, marks that can hang, a word longer than a line, half-width
    // katakana and a ruby base. Its width does not divide evenly into lines, so the breaks fall at
    // differing places in the pattern.
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"「あ」、いう。abcdefghijklmnopqrstu ｶﾅ[漢]";
    const EntryFlow flow = flowOf(text);
    LineRules rules;
    rules.lineLength = 50;
    rules.sets = defaultKinsokuSets();
    std::size_t at = 0;
    int lines = 0;
    while (at < flow.items.size()) {
        const LineSpan line = breakLine(flow, at, rules);
        // This has to be an ASSERT: a line that takes no item would leave the position where it
        // is, and the loop would run for ever.
        ASSERT_GT(line.next, at);
        // The extra character is the allowance for a hung mark. It is granted here whether or not
        // the line reports one, so this is a looser bound than in the table of first lines.
        EXPECT_LE(line.width, rules.lineLength + kSize) << at;
        // The walk goes on from next and not from end, because items used up by the break, such as
        // a line break, lie between the two.
        at = line.next;
        ++lines;
    }
    // A loose lower bound that shows the text really was broken up: a repeat is at least 200
    // pixels wide, so it needs several lines of 50, and there are 40 repeats.
    EXPECT_GT(lines, 40);
}

TEST(StructuredLineBreaking, IndentsThatLeaveNoRoomShrinkToLeaveOneCharacter)
{
    // The start indent is served first and the end indent gets what remains. With 20 and 1000 on a
    // line of 50 the start keeps its 20 and the room shrinks to 10, one character. A start of 1000
    // is itself cut to 40 for the same reason, and an end of 45, which would leave 5, gives way to
    // leave 10.
    const struct {
        int start, end, firstLine;
        int indent, room;
        std::size_t end_item;
    } cases[] = {
        { 10, 10, 0, 10, 30, 3 },
        { 1000, 0, 0, 40, 10, 1 },
        { 20, 1000, 0, 20, 10, 1 },
        { 0, 45, 0, 0, 10, 1 },
        { 0, 0, 20, 20, 30, 3 }, // the first line of a paragraph
        { 10, 0, 1000, 40, 10, 1 },
    };
    for (const auto& c : cases) {
        EntryFlow flow = flowOf(u"あいうえおかきくけこ");
        for (FlowItem& item : flow.items) {
            item.style.startIndent = c.start;
            item.style.endIndent = c.end;
            item.style.firstLineIndent = c.firstLine;
        }
        // The first-line indent counts just for a line that begins at an item marked as the start
        // of a paragraph. Without the mark the rows with 20 and 1000 in firstLine would lose that
        // indent.
        flow.items[0].paragraphStart = true;
        LineRules rules;
        rules.lineLength = 50;
        rules.sets = defaultKinsokuSets();
        const LineSpan line = breakLine(flow, 0, rules);
        EXPECT_EQ(line.indent, c.indent) << c.start << " " << c.end;
        EXPECT_EQ(line.room, c.room) << c.start << " " << c.end;
        EXPECT_EQ(line.end, c.end_item) << c.start << " " << c.end;
    }
}

TEST(StructuredLineBreaking, IndentsCountCharacterPitchesAndSharesOfTheLine)
{
    // The styles are filled in by position, so a field added to FlowStyle or moved within it
    // shifts these values without an error. After the character size and the flags and alignment
    // come three indents in pixels, then three counts of character gaps, then the start and end
    // shares in percent.
    const struct {
        const char* name;
        FlowStyle style;
        bool first;
        int indent, room;
    } cases[] = {
        { "two characters", { 10, 0, false, false, 0, 20, 0, 0, 2, 0, 0, 0, 0 }, false, 24, 76 },
        { "half the line", { 10, 0, false, false, 0, 0, 0, 0, 0, 0, 0, 50, 0 }, false, 50, 50 },
        { "a share of what the indents leave", { 10, 0, false, false, 0, 20, 20, 0, 0, 0, 0, 50, 0 }, false,
            50, 30 },
        { "an end share", { 10, 0, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 25 }, false, 0, 75 },
        { "first line of the paragraph", { 10, 0, false, false, 0, 0, 0, 10, 0, 0, 1, 0, 0 }, true, 12, 88 },
        { "later lines", { 10, 0, false, false, 0, 0, 0, 10, 0, 0, 1, 0, 0 }, false, 0, 100 },
    };
    // Two characters of indent are 20 pixels plus two gaps of 2, so 24, and 76 of the 100 remain.
    // For the share with indents, 20 at each end leave 60 and half of that is 30: the indent
    // becomes 50 and the room 100 - 50 - 20 = 30.
    for (const auto& c : cases) {
        EntryFlow flow = flowOf(u"あいうえおかきくけこ");
        for (FlowItem& item : flow.items)
            item.style = c.style;
        flow.items[0].paragraphStart = c.first;
        LineRules rules;
        rules.lineLength = 100;
        // A gap other than zero is what makes the counted gaps show: a first-line indent of one
        // character comes to 12 and not 10.
        rules.charGap = 2;
        const LineSpan line = breakLine(flow, 0, rules);
        EXPECT_EQ(line.indent, c.indent) << c.name;
        EXPECT_EQ(line.room, c.room) << c.name;
    }
}

TEST(StructuredTextAttributes, RulePlacementTable)
{
    // Rows give null for an attribute the element lacks, so that its default is tested. The
    // expected values hold for characters of 20 pixels in a room of 200.
    const struct {
        const char* size;
        const char* length;
        const char* align;
        int offset, length_px, thickness;
    } cases[] = {
        { nullptr, nullptr, nullptr, 0, 200, 2 }, // 0.1em, 100%, centred
        { "0.5em", "50%", nullptr, 50, 100, 10 }, { nullptr, "50%", "left", 0, 100, 2 },
        { nullptr, "50%", "r", 100, 100, 2 }, { nullptr, "5", "c", 50, 100, 2 }, // five characters
        { nullptr, "999999999999%", nullptr, 0, 200, 2 }, // never past the room
        { "99999em", "0", nullptr, 99, 1, 20 }, // at least a pixel; no thicker than a character
    };
    for (const auto& c : cases) {
        // Names and values alternate in one flat array. An absent attribute is left out
        // altogether, so the node has no entry with a null value.
        std::vector<const char*> pairs;
        if (c.size)
            pairs.insert(pairs.end(), { "size", c.size });
        if (c.length)
            pairs.insert(pairs.end(), { "length", c.length });
        if (c.align)
            pairs.insert(pairs.end(), { "align", c.align });
        DocNode node;
        node.type = kDocHr;
        // The count is of name and value pairs, half the number of pointers. The node just points
        // into the vector, so the vector must be complete before data() is taken and must outlive
        // the call.
        node.attributeCount = static_cast<std::uint8_t>(pairs.size() / 2);
        node.attributes = pairs.data();
        // "50%" of 200 is 100 pixels, which puts the rule at 50 when centred, 0 at the left and
        // 100 at the right. "0.5em" of 20 is 10 thick. A length of "0" becomes one pixel, and
        // centring it gives (200 - 1) / 2 = 99.
        const RulePlacement rule = placeRule(&node, 20, 200);
        const std::string name = std::string(c.size ? c.size : "-") + " " + (c.length ? c.length : "-") + " "
            + (c.align ? c.align : "-");
        EXPECT_EQ(rule.offset, c.offset) << name;
        EXPECT_EQ(rule.length, c.length_px) << name;
        EXPECT_EQ(rule.thickness, c.thickness) << name;
    }
}

TEST(StructuredTextAttributes, FontSizePercent)
{
    // Accepted values are kept between 25 and 400 percent, and the percent sign is optional. Text
    // without a number, empty text and null are refused instead of falling back to a default.
    const struct {
        const char* value;
        bool ok;
        int percent;
    } cases[] = {
        { "200", true, 200 },
        { "150%", true, 150 },
        { "10", true, 25 }, // brought up to the smallest share
        { "99999999999999999999999", true, 400 }, // saturated, never wrapping
        { "abc", false, 0 },
        { "", false, 0 },
        { nullptr, false, 0 },
    };
    for (const auto& c : cases) {
        int percent = 0;
        // The message swaps in a word for a null value, since streaming a null character pointer
        // is undefined.
        EXPECT_EQ(parseFontPercent(c.value, &percent), c.ok) << (c.value ? c.value : "null");
        // After a refusal just the result is checked; what the call leaves in percent is not part
        // of what these rows promise.
        if (c.ok) {
            EXPECT_EQ(percent, c.percent) << c.value;
        }
    }
}

TEST(StructuredTextAttributes, ColourAndTurningPageControl)
{
    std::uint32_t rgb = 0;
    // The leading # may be missing and the digits may be in either case, but there must be exactly
    // six: three, eight, or a digit outside the hexadecimal range are refused.
    EXPECT_TRUE(parseColour("#00ff00", &rgb));
    EXPECT_EQ(rgb, 0x00ff00u);
    EXPECT_TRUE(parseColour("FF0000", &rgb));
    EXPECT_EQ(rgb, 0xff0000u);
    EXPECT_FALSE(parseColour("#0f0", &rgb));
    EXPECT_FALSE(parseColour("#00ff00ff", &rgb));
    EXPECT_FALSE(parseColour("#00gg00", &rgb));

    // Without a value the entry type decides, giving control 1 to 4 for types 0 to 3. A known word
    // or its short form overrides the type, so "on" gives 1 even for type 1. An unknown word
    // counts as no value: "sideways" with type 2 gives 3, as null does.
    const struct {
        const char* value;
        int entryType;
        int control;
    } cases[] = {
        { nullptr, 0, 1 },
        { nullptr, 1, 2 },
        { nullptr, 2, 3 },
        { nullptr, 3, 4 },
        { "on", 1, 1 },
        { "n", 1, 1 },
        { "off", 0, 2 },
        { "forward", 0, 3 },
        { "w", 0, 3 },
        { "back", 0, 4 },
        { "sideways", 2, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(turningPageControl(c.value, c.entryType), c.control)
            << (c.value ? c.value : "null") << c.entryType;
}

TEST(StructuredLineBreaking, CharacterAdvances)
{
    EXPECT_EQ(charAdvance(u'a', 24), 12);
    EXPECT_EQ(charAdvance(u'あ', 24), 24);
    EXPECT_EQ(charAdvance(0xFF71, 24), 12); // half-width katakana by its own width
    // 0x0471 and 0xFF71 share the low byte 0x71, so a width test that cut the unit to eight bits
    // would make this one half width.
    EXPECT_EQ(charAdvance(0x0471, 24), 24); // not by its low byte
    EXPECT_EQ(charAdvance(0xFF9F, 24), 12);
    EXPECT_EQ(charAdvance(0xFFE8, 24), 12); // a half-width form
    EXPECT_EQ(charAdvance(u'~', 24), 12);
    // × and ° lie below 0x100 along with the half-width Latin letters, so a plain test on the code
    // range would give them 12.
    EXPECT_EQ(charAdvance(u'×', 24), 24); // the Japanese multiplication sign, full width
    EXPECT_EQ(charAdvance(u'°', 24), 24);
    EXPECT_EQ(rubySizeFor(24), 12);
    // The ruby size is not simply half the text size: 24 gives 12, but 16 gives 10 and not 8.
    EXPECT_EQ(rubySizeFor(16), 10);
}

TEST(StructuredTextAttributes, RubySizesAndBaseSpacing)
{
    // The argument is half the size of the base, so 6, 8 and 12 stand for text of 12, 16 and 24.
    // Bold makes a difference at 6 and none at 8, while 10 and 20 come back unchanged.
    const struct {
        int half;
        bool bold;
        int size;
    } sizes[] = { { 6, false, 5 }, { 6, true, 4 }, { 8, false, 6 }, { 8, true, 6 }, { 12, false, 8 },
        { 10, false, 10 }, { 20, true, 20 } };
    for (const auto& c : sizes)
        EXPECT_EQ(rubyCharSize(c.half, c.bold), c.size) << c.half << " " << c.bold;

    // The spacing is what the reading has over its bases, shared among them. Seven ruby characters
    // of 8 make 56 against two bases of 24, and the 8 left over gives 4 to each. An excess too
    // small to share still gives one pixel: 25 against 24 over two bases would round down to 0.
    const struct {
        const char* name;
        int bases, rubies, charSize, gap;
        bool bold;
        int spacing;
    } cases[] = {
        { "one base, four ruby characters", 1, 4, 24, 0, false, 8 }, // 4 x 8 against 24
        { "the character gap counts for the base", 1, 4, 24, 4, false, 4 },
        { "base longer than its ruby", 2, 5, 24, 0, false, 0 },
        { "two bases, seven ruby characters", 2, 7, 24, 0, false, 4 },
        { "as many ruby characters as bases", 1, 1, 12, 0, false, 0 },
        { "at least one pixel", 2, 5, 12, 0, false, 1 }, // 5 x 5 against 24
        { "bold ruby is smaller", 2, 5, 12, 0, true, 0 }, // 5 x 4 against 24
        { "size 16 takes ruby of 6", 1, 3, 16, 0, false, 2 },
    };
    for (const auto& c : cases) {
        EntryFlow flow;
        flow.rubyTexts.push_back(std::u16string(static_cast<std::size_t>(c.rubies), u'る'));
        for (int i = 0; i < c.bases; ++i) {
            FlowItem item;
            item.unit = u'漢';
            item.style.charSize = c.charSize;
            item.style.bold = c.bold;
            // Group 1 is the one reading pushed above, as group numbers start at 1. All the bases
            // carry it and so form a single ruby base.
            item.rubyGroup = 1;
            flow.items.push_back(item);
        }
        EXPECT_EQ(rubyBaseSpacing(flow, 0, flow.items.size(), c.gap), c.spacing) << c.name;
        // The line takes the spread base whole.
        LineRules rules;
        // The line is far wider than any row needs, so its end plays no part in the measured
        // width.
        rules.lineLength = 1000;
        rules.charGap = c.gap;
        // Here the spacing must turn up in the line as well: two bases of 24 with 4 each make 56,
        // the length of their seven-character reading.
        EXPECT_EQ(breakLine(flow, 0, rules).width, c.bases * (c.charSize + c.gap + c.spacing)) << c.name;
    }
}

// A hand-made body: `outer` element around `inner` element around the text "字".
class ElementTree {
public:
    // The nodes hold raw pointers to each other and into the attribute vectors of the same object,
    // so a copied tree would still point into the one it was copied from. The tests use each tree
    // where it is made.
    ElementTree(DocElementId outerType, std::vector<const char*> outer, DocElementId innerType,
        std::vector<const char*> inner)
        : outerAttributes_(std::move(outer))
        , innerAttributes_(std::move(inner))
    {
        body_.type = kDocTextBody;
        body_.textFlag = 1;
        // The members are passed on, not the parameters, which have been moved from by now and
        // would not live past the constructor.
        link(&body_, &outer_, outerType, outerAttributes_);
        link(&outer_, &inner_, innerType, innerAttributes_);
        text_.type = kDocText;
        text_.textStart = 0;
        text_.textLength = 1;
        text_.parent = &inner_;
        inner_.firstChild = inner_.lastChild = &text_;
    }

    // Builds the flow of the whole body and returns a copy of its first item, the character 字 with
    // the style both elements gave it. The tests call this on a temporary tree and afterwards read
    // plain style values, not pointers into the tree.
    FlowItem firstItem(int charSize, std::vector<int> fontSizes = {}) const
    {
        FlowSettings settings;
        settings.charSize = charSize;
        // An empty list puts no limit on the sizes: the font table gets 40 and 10 from a text of
        // 20 just as they are computed.
        settings.fontSizes = std::move(fontSizes);
        const EntryFlow flow = buildEntryFlow(&body_, units_, settings);
        // Calling front() on an empty vector is undefined, so an empty flow gives a default item
        // and the test fails on its values instead.
        return flow.items.empty() ? FlowItem {} : flow.items.front();
    }

private:
    // Makes the child the only one of its parent and points it at the caller's attributes without
    // copying them. The vector must therefore outlive the node and must not grow afterwards.
    static void link(
        DocNode* parent, DocNode* child, DocElementId type, const std::vector<const char*>& attributes)
    {
        child->type = type;
        child->textFlag = 1;
        child->parent = parent;
        child->attributeCount = static_cast<std::uint8_t>(attributes.size() / 2);
        child->attributes = attributes.data();
        parent->firstChild = parent->lastChild = child;
    }

    std::vector<const char*> outerAttributes_;
    std::vector<const char*> innerAttributes_;
    DocNode body_, outer_, inner_, text_;
    std::uint16_t units_[2] = { u'字', 0 };
};

TEST(StructuredTextAttributes, FontElementTable)
{
    // Sizes start from a text of 20. An outer 50 percent gives 10 and an inner 200 percent doubles
    // that to 20, unless a base other than "last" is named: then the 200 percent is taken of the
    // page's 20 and gives 40. The huge percentage stops at 400, which makes 80.
    const struct {
        const char* name;
        std::vector<const char*> outer, inner;
        int size;
        bool bold, underline;
        std::uint32_t colour;
    } cases[] = {
        { "twice the size", {}, { "size", "200" }, 40, false, false, 0 },
        { "twice the running size", { "size", "50" }, { "size", "200" }, 20, false, false, 0 },
        { "base last", { "size", "50" }, { "size", "200", "base", "last" }, 20, false, false, 0 },
        { "any other base: the page's size", { "size", "50" }, { "size", "200", "a", "page" }, 40, false,
            false, 0 },
        { "bold", {}, { "bold", "yes" }, 20, true, false, 0 },
        { "bold goes at 11 or less", {}, { "size", "50", "bold", "yes" }, 10, false, false, 0 },
        { "bold cleared", { "b", "y" }, { "bold", "no" }, 20, false, false, 0 },
        { "colour", {}, { "color", "#00ff00" }, 20, false, false, 0x00ff00 },
        { "underline", {}, { "underline", "yes" }, 20, false, true, 0 },
        { "underline kept", { "u", "y" }, { "size", "100" }, 20, false, true, 0 },
        { "underline cleared", { "u", "y" }, { "underline", "off" }, 20, false, false, 0 },
        { "a huge percentage saturates", {}, { "size", "99999999999999999999" }, 80, false, false, 0 },
        { "short names", {}, { "z", "150", "b", "y", "c", "ff0000" }, 30, true, false, 0xff0000 },
    };
    for (const auto& c : cases) {
        const FlowItem item = ElementTree(kDocFont, c.outer, kDocFont, c.inner).firstItem(20);
        EXPECT_EQ(item.style.charSize, c.size) << c.name;
        EXPECT_EQ(item.style.bold, c.bold) << c.name;
        EXPECT_EQ(item.style.underline, c.underline) << c.name;
        EXPECT_EQ(item.style.colour, c.colour) << c.name;
    }
}

TEST(StructuredTextAttributes, FontSizesComeDownToTheSizesThereAre)
{
    // Fonts of 12, 16, 24 and 32 pixels, beside a text of 20.
    const struct {
        // A computed size goes to the largest font not above it: 200 percent is 40 and becomes 32,
        // 150 percent is 30 and becomes 24. With 25 percent the 5 is below them all, so the
        // smallest, 12, is used.
        const char* name;
        std::vector<const char*> outer, inner;
        int size;
        bool bold;
    } cases[] = {
        { "twice the size: the largest below", {}, { "size", "200" }, 32, false },
        { "one and a half", {}, { "size", "150" }, 24, false },
        { "unchanged when it is there", {}, { "size", "80", "bold", "yes" }, 16, true },
        { "smaller than all: the smallest", {}, { "size", "25" }, 12, false },
        { "the running size is the one there is", { "size", "70" }, { "size", "200" }, 24, false },
        { "no size: the running size stays", { "size", "150" }, { "bold", "yes" }, 24, true },
    };
    for (const auto& c : cases) {
        const FlowItem item
            = ElementTree(kDocFont, c.outer, kDocFont, c.inner).firstItem(20, { 24, 12, 32, 16 });
        // The sizes are handed over out of order, so these results also show that the list need
        // not be sorted.
        EXPECT_EQ(item.style.charSize, c.size) << c.name;
        EXPECT_EQ(item.style.bold, c.bold) << c.name;
    }
    // Brought down to 11 or less, bold text is plain.
    const FlowItem small
        = ElementTree(kDocFont, {}, kDocFont, { "size", "60", "bold", "yes" }).firstItem(20, { 10, 20 });
    // 60 percent of 20 is 12, which comes down to the font of 10. At 12 the text could still be
    // bold, so the limit of 11 has to be applied after the size is matched to a font, not before.
    EXPECT_EQ(small.style.charSize, 10);
    EXPECT_FALSE(small.style.bold);
}

TEST(StructuredTextAttributes, ParagraphElementTable)
{
    // Characters and shares are kept apart: a start of "1" outside and "30%" inside gives 20
    // pixels and 30 percent, to be combined when the line is broken. Nested values of one kind add
    // up, but alignment does not carry through: an unknown inner value goes back to 0 even inside
    // a centred paragraph.
    const struct {
        const char* name;
        std::vector<const char*> outer, inner;
        int align, start, end, firstLine, startPercent;
    } cases[] = {
        { "centre", {}, { "align", "center" }, 1, 0, 0, 0, 0 },
        { "right, short form", {}, { "a", "r" }, 2, 0, 0, 0, 0 },
        { "any other alignment: start", { "align", "c" }, { "align", "middle" }, 0, 0, 0, 0, 0 },
        { "indents in characters", {}, { "top", "2", "bottom", "1" }, 0, 40, 20, 0, 0 },
        { "indents add up", { "t", "1" }, { "top", "2" }, 0, 60, 0, 0, 0 },
        { "first-line indent", {}, { "top_line_indent", "1" }, 0, 0, 0, 20, 0 },
        { "a share of the line", { "t", "1" }, { "top", "30%" }, 0, 20, 0, 0, 30 },
        { "shares add up", { "t", "30%" }, { "top", "20%" }, 0, 0, 0, 0, 50 },
        { "no share", {}, { "top", "0%" }, 0, 0, 0, 0, 0 },
        { "a lone percent sign", {}, { "top", "%" }, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        const FlowItem item = ElementTree(kDocP, c.outer, kDocP, c.inner).firstItem(20);
        // The character is the first of its paragraph, which is the mark line breaking looks for
        // before it applies a first-line indent.
        EXPECT_TRUE(item.paragraphStart) << c.name;
        EXPECT_EQ(item.style.align, c.align) << c.name;
        EXPECT_EQ(item.style.startIndent, c.start) << c.name;
        EXPECT_EQ(item.style.endIndent, c.end) << c.name;
        EXPECT_EQ(item.style.firstLineIndent, c.firstLine) << c.name;
        // A share adds nothing to the pixel indent or to the gap count, so the check on gaps below
        // holds for these rows too: "t" 1 with "top" 2 is three gaps and 60 pixels, while "30%"
        // with "20%" leaves both at 0.
        EXPECT_EQ(item.style.startPercent, c.startPercent) << c.name;
        // Every character counted also takes a character gap.
        EXPECT_EQ(item.style.startGaps * 20, c.start) << c.name;
    }
}

} // namespace
