// Structured line breaking over hand-made flows: kinsoku, hanging, word wrap with the hyphen of
// a split word, justification, half-width units and unbreakable ruby bases; and the attribute
// values the text handlers read.
#include "reader/structured/layout/EntryFlow.h"
#include "reader/structured/layout/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kSize = 10;

// One item per unit; '\n' is a line break; units between '[' and ']' form one ruby base with
// the reading "るび".
EntryFlow flowOf(const std::u16string& text)
{
    EntryFlow flow;
    std::uint32_t group = 0;
    bool inRuby = false;
    for (char16_t unit : text) {
        if (unit == u'[') {
            flow.rubyTexts.push_back(u"るび");
            group = static_cast<std::uint32_t>(flow.rubyTexts.size());
            inRuby = true;
            continue;
        }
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

TEST(StructuredLineBreaking, FirstLineOfTable)
{
    // Lines are 50 pixels: five full-width or ten half-width units.
    const BreakCase cases[] = {
        { "full line keeps its spacing", u"あいうえおか", true, 5, 5, false, false, false },
        { "short line", u"あい", true, 2, 2, false, false, false },
        { "line break", u"あい\nう", true, 2, 3, false, false, false },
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
    for (const BreakCase& c : cases) {
        const EntryFlow flow = flowOf(c.text);
        LineRules rules;
        rules.lineLength = 50;
        rules.sets = defaultKinsokuSets();
        if (!c.hangingAllowed)
            rules.sets.hanging.clear();
        const LineSpan line = breakLine(flow, 0, rules);
        EXPECT_EQ(line.end, c.end) << c.name;
        EXPECT_EQ(line.next, c.next) << c.name;
        EXPECT_EQ(line.hung, c.hung) << c.name;
        EXPECT_EQ(line.hyphen, c.hyphen) << c.name;
        EXPECT_EQ(line.justified, c.justified) << c.name;
        EXPECT_LE(line.width, rules.lineLength + (c.hung ? kSize : 0)) << c.name;
    }
}

TEST(StructuredLineBreaking, EveryLineOfALongTextMakesProgressAndFits)
{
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
        ASSERT_GT(line.next, at);
        EXPECT_LE(line.width, rules.lineLength + kSize) << at;
        at = line.next;
        ++lines;
    }
    EXPECT_GT(lines, 40);
}

TEST(StructuredLineBreaking, IndentsThatLeaveNoRoomShrinkToLeaveOneCharacter)
{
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

TEST(StructuredTextAttributes, RulePlacementTable)
{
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
        std::vector<const char*> pairs;
        if (c.size)
            pairs.insert(pairs.end(), { "size", c.size });
        if (c.length)
            pairs.insert(pairs.end(), { "length", c.length });
        if (c.align)
            pairs.insert(pairs.end(), { "align", c.align });
        DocNode node;
        node.type = kDocHr;
        node.attributeCount = static_cast<std::uint8_t>(pairs.size() / 2);
        node.attributes = pairs.data();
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
        EXPECT_EQ(parseFontPercent(c.value, &percent), c.ok) << (c.value ? c.value : "null");
        if (c.ok) {
            EXPECT_EQ(percent, c.percent) << c.value;
        }
    }
}

TEST(StructuredTextAttributes, ColourAndTurningPageControl)
{
    std::uint32_t rgb = 0;
    EXPECT_TRUE(parseColour("#00ff00", &rgb));
    EXPECT_EQ(rgb, 0x00ff00u);
    EXPECT_TRUE(parseColour("FF0000", &rgb));
    EXPECT_EQ(rgb, 0xff0000u);
    EXPECT_FALSE(parseColour("#0f0", &rgb));
    EXPECT_FALSE(parseColour("#00ff00ff", &rgb));
    EXPECT_FALSE(parseColour("#00gg00", &rgb));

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
    EXPECT_EQ(charAdvance(0x0471, 24), 24); // not by its low byte
    EXPECT_EQ(rubySizeFor(24), 12);
    EXPECT_EQ(rubySizeFor(16), 10);
}

} // namespace
