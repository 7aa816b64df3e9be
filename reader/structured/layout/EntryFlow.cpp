// Flattening an entry's body: a walk over the tree that carries the look of the text down from
// the `font` and `p` elements around it.
#include "reader/structured/layout/EntryFlow.h"

#include "reader/structured/layout/ExternalChars.h"

#include <algorithm>
#include <cstring>

namespace {

// Flattens a body's element tree into a list of items for text units, external characters, breaks,
// rules and objects, each with its own copy of the style. FlowBuilder walks the tree and hands
// styles down by value, so what an element changes ends with that element. A paragraph start is
// only noted at first and is put on the next item pushed. buildEntryFlow does a body in one go;
// appendEntryFlow continues an existing flow and carries the noted start and the yoko count from
// call to call. The remaining functions read attribute values, decide on vertical centring and
// place rules.
constexpr int kMinPercent = 25;
constexpr int kMaxPercent = 400;
constexpr int kMinCharSize = 8;
constexpr int kMaxCharSize = 144;
constexpr std::uint16_t kCarriageReturn = 0x000D;

// A decimal count of character pitches, saturated; 0 for no digits.
int parseCount(const char* value)
{
    if (!value)
        return 0;
    int result = 0;
    // Stops at the first character that is not a digit, so "12%" gives 12. Capping at every step
    // keeps the sum below 10010, so a long row of digits cannot overflow.
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p)
        result = std::min(result * 10 + (*p - '0'), 1000);
    return result;
}

// An indent of a paragraph: a number of characters, or with a trailing "%" a share of the line
// ("0%" adds nothing); indents of nested paragraphs add up.
void addIndent(const char* value, int charSize, int* pixels, int* gaps, int* percent)
{
    if (!value)
        return;
    const std::size_t length = std::strlen(value);
    const int count = parseCount(value);
    // A lone "%" is not a share; it falls through as a count of 0. Shares stop at 100: "30%"
    // inside "80%" gives 100. A plain "2" at character size 16 adds 32 pixels and 2 gaps.
    if (length > 1 && value[length - 1] == '%') {
        *percent = std::min(*percent + count, 100);
        return;
    }
    *pixels += count * charSize;
    *gaps += count;
}

// The side an object's `align` sets it to: 1 the lines' start, 2 their end, 0 neither.
std::uint8_t objectSide(const DocNode* node)
{
    const char* align = findAttribute(node, "align", "a");
    return attributeValueIs(align, "left", "l") ? 1 : attributeValueIs(align, "right", "r") ? 2 : 0;
}

// Serves one call. It borrows the text, and its items keep pointers to nodes, so the tree must
// outlive the flow.
class FlowBuilder {
public:
    FlowBuilder(const std::uint16_t* text, const FlowSettings& settings)
        : text_(text)
        , settings_(settings)
    {
    }

    EntryFlow flow;

    void walkChildren(const DocNode* node, FlowStyle style)
    {
        for (const DocNode* child = node->firstChild; child; child = child->nextSibling)
            walk(child, style);
    }

private:
    // Every item goes through here, as this is where a noted paragraph start is used up. Several
    // starts in a row mark one item only, and one with nothing after it stays noted for the next
    // call.
    void push(FlowItem item)
    {
        if (pendingParagraph_) {
            item.paragraphStart = true;
            pendingParagraph_ = false;
        }
        flow.items.push_back(item);
    }

    void pushMark(FlowKind kind, const DocNode* node, const FlowStyle& style, std::uint8_t control = 0)
    {
        FlowItem item;
        item.kind = kind;
        item.node = node;
        item.style = style;
        item.pageControl = control;
        push(item);
    }

    void pushText(const DocNode* node, const FlowStyle& style, std::uint32_t ruby, std::uint32_t yoko)
    {
        // A negative start means the node has no text to read.
        if (!text_ || node->textStart < 0)
            return;
        for (std::uint32_t i = 0; i < node->textLength; ++i) {
            FlowItem item;
            // One item for each 16-bit unit, so a character made of a surrogate pair takes two
            // items. `offset` counts from the node's own start, not the entry's.
            item.unit = text_[node->textStart + static_cast<std::int32_t>(i)];
            item.kind = item.unit == kCarriageReturn ? FlowKind::LineBreak : FlowKind::Char;
            item.node = node;
            item.offset = i;
            item.style = style;
            item.rubyGroup = ruby;
            item.yokoGroup = yoko;
            push(item);
        }
    }

    // An external character of its own cell (a picture or a font code) is one full-width
    // character whose item names the element; otherwise its alternative text stands.
    void pushExternalChar(const DocNode* node, const FlowStyle& style, std::uint32_t ruby)
    {
        if (!isExternalCharCell(node)) {
            for (const DocNode* child = node->firstChild; child; child = child->nextSibling) {
                if (child->type == kDocText)
                    pushText(child, style, ruby, 0);
            }
            return;
        }
        FlowItem item;
        item.unit = kExternalCharUnit;
        item.node = node;
        item.style = style;
        item.rubyGroup = ruby;
        push(item);
    }

    static std::u16string textOf(const DocNode* node, const std::uint16_t* text)
    {
        std::u16string result;
        for (const DocNode* child = node ? node->firstChild : nullptr; child; child = child->nextSibling) {
            if (child->type == kDocText && text && child->textStart >= 0) {
                for (std::uint32_t i = 0; i < child->textLength; ++i)
                    result.push_back(
                        static_cast<char16_t>(text[child->textStart + static_cast<std::int32_t>(i)]));
            }
        }
        return result;
    }

    void walkRuby(const DocNode* node, const FlowStyle& style)
    {
        // The first base and the first reading count, in whichever order they stand; without a
        // base nothing is pushed, not even the reading.
        const DocNode* base = nullptr;
        const DocNode* top = nullptr;
        for (const DocNode* child = node->firstChild; child; child = child->nextSibling) {
            if (child->type == kDocRbase && !base)
                base = child;
            else if (child->type == kDocRtop && !top)
                top = child;
        }
        if (!base)
            return;
        // No ruby is set beside characters too small to carry it.
        const std::u16string reading = textOf(top, text_);
        std::uint32_t group = 0;
        if (!reading.empty() && style.charSize > 11) {
            flow.rubyTexts.push_back(reading);
            // Groups count from 1 because 0 means no ruby: group 1 is rubyTexts[0]. A continued
            // flow brings its earlier readings along, so numbers stay unique across calls.
            group = static_cast<std::uint32_t>(flow.rubyTexts.size());
        }
        // The base gives only its direct text and external characters; other elements inside it
        // are passed over.
        for (const DocNode* child = base->firstChild; child; child = child->nextSibling) {
            if (child->type == kDocText)
                pushText(child, style, group, 0);
            else if (child->type == kDocExternalChar)
                pushExternalChar(child, style, group);
        }
    }

    FlowStyle applyFont(const DocNode* node, FlowStyle style) const
    {
        // A colour that does not parse leaves the inherited one in place.
        if (const char* colour = findAttribute(node, "color", "c")) {
            std::uint32_t rgb = 0;
            if (parseColour(colour, &rgb))
                style.colour = rgb;
        }
        // A missing attribute inherits, while a value other than "yes" or "y" switches the line
        // off.
        if (const char* underline = findAttribute(node, "underline", "u"))
            style.underline = attributeValueIs(underline, "yes", "y");
        if (const char* bold = findAttribute(node, "bold", "b"))
            style.bold = attributeValueIs(bold, "yes", "y");
        const char* base = findAttribute(node, "base", "a");
        // The percentage applies to the size around the element, or to the entry's own size when
        // `base` names something other than "last". With 24 around, 16 for the entry and size
        // "50", that is 12 or 8. Without a usable `size` attribute the base changes nothing.
        const int baseSize
            = !base || attributeValueIs(base, "last", "l") ? style.charSize : settings_.charSize;
        int percent = 100;
        if (parseFontPercent(findAttribute(node, "size", "z"), &percent))
            style.charSize = availableSize(std::clamp(baseSize * percent / 100, kMinCharSize, kMaxCharSize));
        // Tested even when this element sets no size. Elements inside inherit the cleared flag and
        // stay light unless they ask for bold themselves.
        if (style.charSize <= 11)
            style.bold = false;
        return style;
    }

    // The largest font size there is not above `size`; the smallest when all are larger.
    int availableSize(int size) const
    {
        const std::vector<int>& sizes = settings_.fontSizes;
        if (sizes.empty())
            return size;
        int below = 0;
        int smallest = sizes.front();
        // The list need not be sorted. With sizes 12, 16 and 24, a wish of 20 gives 16, and a wish
        // of 10 gives 12.
        for (int available : sizes) {
            if (available <= size)
                below = std::max(below, available);
            smallest = std::min(smallest, available);
        }
        return below > 0 ? below : smallest;
    }

    // Alignment and first-line indent start afresh in each paragraph, whereas the indents at both
    // ends add to those of the paragraphs around it. Counts use the character size in force at
    // this element, so a later `font` inside does not alter them.
    FlowStyle applyParagraph(const DocNode* node, FlowStyle style) const
    {
        const char* align = findAttribute(node, "align", "a");
        style.align = attributeValueIs(align, "center", "c") ? 1
            : attributeValueIs(align, "right", "r")          ? 2
                                                             : 0;
        addIndent(findAttribute(node, "top", "t"), style.charSize, &style.startIndent, &style.startGaps,
            &style.startPercent);
        addIndent(findAttribute(node, "bottom", "b"), style.charSize, &style.endIndent, &style.endGaps,
            &style.endPercent);
        const int first = parseCount(findAttribute(node, "top_line_indent", "i"));
        style.firstLineIndent = first * style.charSize;
        style.firstLineGaps = first;
        return style;
    }

    void walk(const DocNode* node, const FlowStyle& style)
    {
        switch (node->type) {
        case kDocText:
            // Text counts only under a parent marked as holding text. Ruby, yoko and external
            // characters call pushText directly and are not held to this.
            if (node->parent && node->parent->textFlag)
                pushText(node, style, 0, 0);
            return;
        case kDocFont:
            walkChildren(node, applyFont(node, style));
            return;
        case kDocP:
            // A paragraph breaks the flow both before and after itself. At an edge of the window
            // the mark is left out, so a paragraph that runs on from one call to the next is not
            // split in two.
            if (!isEdge(node, &WindowEdges::reopened))
                pendingParagraph_ = true;
            walkChildren(node, applyParagraph(node, style));
            if (!isEdge(node, &WindowEdges::leftOpen))
                pendingParagraph_ = true;
            return;
        case kDocBr: {
            // The document tree gives every line break as the text unit 13, and keeps the element
            // only for its attributes: its `clear` goes with that break.
            const char* clear = findAttribute(node, "clear", "c");
            if (!flow.items.empty() && flow.items.back().kind == FlowKind::LineBreak
                && flow.items.back().unit == kCarriageReturn) {
                flow.items.back().clear = clear;
                return;
            }
            pushMark(FlowKind::LineBreak, node, style);
            flow.items.back().clear = clear;
            return;
        }
        case kDocHr:
            pushMark(FlowKind::Rule, node, style);
            return;
        case kDocObject:
            pushMark(FlowKind::Object, node, style);
            // Set on the stored item, since push has already copied it. `sideObjects` stays true
            // once an object with a side has been met.
            flow.items.back().side = objectSide(node);
            flow.sideObjects = flow.sideObjects || flow.items.back().side != 0;
            return;
        case kDocExternalChar:
            pushExternalChar(node, style, 0);
            return;
        case kDocPageBreak:
            pushMark(FlowKind::PageBreak, node, style,
                static_cast<std::uint8_t>(turningPageControl(
                    findAttribute(node, "turnning_page_control", "t"), settings_.entryType)));
            return;
        case kDocCharId: {
            // The innermost element wins: its node replaces an outer one in the style for its
            // children only.
            FlowStyle inner = style;
            inner.charId = node;
            walkChildren(node, inner);
            return;
        }
        case kDocTelop: {
            FlowStyle inner = style;
            inner.telop = node;
            // Its content is set apart as a paragraph of its own, whatever the window's edges are.
            pendingParagraph_ = true;
            walkChildren(node, inner);
            pendingParagraph_ = true;
            return;
        }
        case kDocRuby:
            walkRuby(node, style);
            return;
        case kDocYoko: {
            // Each element takes a new number, even an empty one, so two that stand side by side
            // are not joined. Numbering starts at 1, and 0 means none.
            const std::uint32_t group = ++yokoGroups_;
            for (const DocNode* child = node->firstChild; child; child = child->nextSibling) {
                if (child->type == kDocText)
                    pushText(child, style, 0, group);
            }
            return;
        }
        // These add nothing to the flow themselves: a reading is fetched by walkRuby and the
        // default attributes are looked at by isMiddleAligned.
        case kDocRtop:
        case kDocKinsoku:
        case kDocTextDefaultAttribute:
        case kDocTextDefaultFont:
            return;
        default:
            walkChildren(node, style);
            return;
        }
    }

    // `side` picks which of the two lists to search. Without edges, as in buildEntryFlow, every
    // paragraph is whole.
    bool isEdge(const DocNode* node, std::vector<const DocNode*> WindowEdges::*side) const
    {
        if (!edges_)
            return false;
        const std::vector<const DocNode*>& nodes = edges_->*side;
        return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
    }

    const std::uint16_t* text_;
    FlowSettings settings_;

public:
    // appendEntryFlow sets these three before the walk and reads the last two back after it. The
    // edges are borrowed for that one call.
    const WindowEdges* edges_ = nullptr;
    bool pendingParagraph_ = false;
    std::uint32_t yokoGroups_ = 0;
};

} // namespace

bool attributeValueIs(const char* value, const char* longForm, const char* shortForm)
{
    // A missing attribute matches nothing, so callers can pass the result of findAttribute without
    // testing it. Case matters.
    return value && (std::strcmp(value, longForm) == 0 || std::strcmp(value, shortForm) == 0);
}

bool isMiddleAligned(const DocNode* root, const DocNode* body, const std::uint16_t* text)
{
    const DocNode* data = root;
    // The root may be the text data itself, a parent whose first child it is, or the default
    // attributes directly; all three are accepted.
    if (data && data->type != kDocTextData && data->firstChild && data->firstChild->type == kDocTextData)
        data = data->firstChild;
    const DocNode* attributes = nullptr;
    if (data && data->type == kDocTextDefaultAttribute)
        attributes = data;
    else if (data && data->firstChild && data->firstChild->type == kDocTextDefaultAttribute)
        attributes = data->firstChild;
    if (!attributes || !attributeValueIs(findAttribute(attributes, "valign", "v"), "middle", "m") || !body)
        return false;
    // A body that is one object and nothing else is not centred; this settles it without a walk.
    if (body->firstChild && body->firstChild->type == kDocObject && !body->firstChild->nextSibling)
        return false;
    // Text beside the objects, counted until it is clearly more than a caption.
    constexpr std::uint32_t kEnoughText = 200;
    std::uint32_t textUnits = 0;
    int objects = 0;
    const DocNode* node = body->firstChild;
    // Visits the nodes in document order without recursion. Stopping early cannot change the
    // answer, because only a count of zero matters at the end.
    while (node && textUnits <= kEnoughText) {
        if (node->type == kDocText && node->parent && node->parent->textFlag) {
            // A node holding just the unit 13 is a line break, not text, so an object with breaks
            // around it still counts as standing alone.
            const bool lineBreakOnly = node->textLength == 1 && text && node->textStart >= 0
                && text[node->textStart] == kCarriageReturn;
            textUnits += lineBreakOnly ? 0 : node->textLength;
        } else if (node->type == kDocObject) {
            ++objects;
        }
        if (node->firstChild) {
            node = node->firstChild;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Stopping at `body` keeps the
        // walk from running on into what follows the body.
        while (node && node != body && !node->nextSibling)
            node = node->parent;
        node = node && node != body ? node->nextSibling : nullptr;
    }
    // One object without text gives false; two objects, or one with a caption, give true, and so
    // does an empty body.
    return !(textUnits == 0 && objects == 1);
}

bool parseFontPercent(const char* value, int* percent)
{
    // Without a leading digit `percent` is left untouched, so the caller's default stays.
    if (!value || *value < '0' || *value > '9')
        return false;
    long long number = 0;
    // Capped at each step against overflow, and anything after the digits is ignored: "150%" gives
    // 150, "10" is raised to 25 and "900" lowered to 400.
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p)
        number = std::min<long long>(number * 10 + (*p - '0'), kMaxPercent);
    *percent = static_cast<int>(std::clamp<long long>(number, kMinPercent, kMaxPercent));
    return true;
}

bool parseColour(const char* value, std::uint32_t* rgb)
{
    if (!value)
        return false;
    // One leading "#" may be left out, but exactly six hexadecimal digits must follow: "#1A2b3C"
    // gives 0x1A2B3C and "#FFF" is refused. `rgb` is written only on success.
    const char* digits = *value == '#' ? value + 1 : value;
    std::uint32_t result = 0;
    int count = 0;
    for (; digits[count]; ++count) {
        const char c = digits[count];
        int v = 0;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        if (count >= 6)
            return false;
        result = result << 4 | static_cast<std::uint32_t>(v);
    }
    if (count != 6)
        return false;
    *rgb = result;
    return true;
}

RulePlacement placeRule(const DocNode* node, int charSize, int room)
{
    RulePlacement rule;
    // A decimal number with an optional fraction, in tenths, saturated.
    const auto tenths = [](const char* value, int fallback) {
        // Accepts a digit or a point at the start; other values take the fallback. "1.5" gives 15,
        // ".5" gives 5, and "2.39" gives 23, as later decimals are dropped.
        if (!value || ((*value < '0' || *value > '9') && *value != '.'))
            return fallback;
        long long whole = 0;
        const char* p = value;
        for (; *p >= '0' && *p <= '9'; ++p)
            whole = std::min<long long>(whole * 10 + (*p - '0'), 100000);
        int tenth = 0;
        if (*p == '.' && p[1] >= '0' && p[1] <= '9')
            tenth = p[1] - '0';
        return static_cast<int>(whole * 10 + tenth);
    };
    const int thickness = tenths(findAttribute(node, "size", "z"), 1);
    // The size is in tenths of a character: "0.5" at character size 16 gives 5 x 16 / 10 = 8
    // pixels. The default of one tenth gives 1. The result is at least 1 and at most one
    // character.
    rule.thickness = std::max(1, static_cast<int>(static_cast<long long>(thickness) * charSize / 10));
    rule.thickness = std::min(rule.thickness, std::max(charSize, 1));
    // Keeps the bounds of the clamp below in order: with room under 1 the lower would exceed the
    // upper, which is undefined.
    room = std::max(room, 1);
    const char* length = findAttribute(node, "length", "l");
    const int amount = tenths(length, 1000);
    // A share is in tenths of a percent, hence the 1000: "50%" of 300 is 300 x 500 / 1000 = 150. A
    // plain number counts characters: "10" at size 16 is 100 x 16 / 10 = 160. A missing length
    // fills the line.
    const bool percent = !length || std::strchr(length, '%') != nullptr;
    const long long wanted = percent ? static_cast<long long>(room) * amount / 1000
                                     : static_cast<long long>(amount) * charSize / 10;
    rule.length = static_cast<int>(std::clamp<long long>(wanted, 1, room));
    const char* align = findAttribute(node, "align", "a");
    if (attributeValueIs(align, "left", "l"))
        rule.offset = 0;
    else if (attributeValueIs(align, "right", "r"))
        rule.offset = room - rule.length;
    else
        rule.offset = (room - rule.length) / 2;
    return rule;
}

int turningPageControl(const char* value, int entryType)
{
    if (attributeValueIs(value, "on", "n"))
        return 1;
    if (attributeValueIs(value, "off", "f"))
        return 2;
    if (attributeValueIs(value, "forward", "w"))
        return 3;
    if (attributeValueIs(value, "back", "b"))
        return 4;
    // A missing or unknown value takes the entry's own setting, moved up by one into the same
    // numbering: type 0 gives 1, the same as "on".
    return entryType + 1;
}

EntryFlow buildEntryFlow(const DocNode* body, const std::uint16_t* text, const FlowSettings& settings)
{
    FlowBuilder builder(text, settings);
    // Without a body the flow comes back empty.
    if (body) {
        FlowStyle style;
        style.charSize = settings.charSize;
        builder.walkChildren(body, style);
    }
    return std::move(builder.flow);
}

void appendEntryFlow(EntryFlow* flow, FlowCarry* carry, const DocNode* body, const std::uint16_t* text,
    const FlowSettings& settings, const WindowEdges& edges)
{
    FlowBuilder builder(text, settings);
    // The flow is moved in and moved back at the end, so items and ruby readings grow in place and
    // group numbers go on from the last one. Calls must follow reading order and share one
    // `carry`.
    builder.flow = std::move(*flow);
    builder.edges_ = &edges;
    builder.pendingParagraph_ = carry->pendingParagraph;
    builder.yokoGroups_ = carry->yokoGroups;
    if (body) {
        FlowStyle style;
        style.charSize = settings.charSize;
        builder.walkChildren(body, style);
    }
    // Saved even when nothing was pushed: a paragraph that ended this part must still mark the
    // first item of the next.
    carry->pendingParagraph = builder.pendingParagraph_;
    carry->yokoGroups = builder.yokoGroups_;
    *flow = std::move(builder.flow);
}
