// An entry's body flattened into the sequence the line breaking walks: characters with their
// look, ruby groups, and the marks that force a new line (paragraphs, line breaks, rules,
// objects, page breaks). Every item keeps the tree node and unit offset it came from, so a page
// start found here is a position of the document tree. Built again whenever the tree changes.
// UI thread.
#pragma once

#include "reader/engine/xml/DocNode.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FlowKind : std::uint8_t {
    Char, // one 16-bit unit of body text
    LineBreak, // `br`, or a U+000D in the text
    Rule, // `hr`: a line of its own
    Object, // an object's placeholder box
    PageBreak, // `page_break`: the next item begins a new page
};

struct FlowStyle {
    int charSize = 24; // along the line, pixels
    std::uint32_t colour = 0x000000;
    bool bold = false;
    bool underline = false;
    std::uint8_t align = 0; // 0 start, 1 centre, 2 end
    // Indents count character pitches: the sizes in pixels here, plus one character gap (known
    // only to the line breaking) for every character counted.
    int startIndent = 0; // pixels
    int endIndent = 0;
    int firstLineIndent = 0; // added to the start indent on the paragraph's first line
    int startGaps = 0;
    int endGaps = 0;
    int firstLineGaps = 0;
    // Shares (percent) of the line's length left after the indents above.
    int startPercent = 0;
    int endPercent = 0;
    const DocNode* charId = nullptr; // the innermost `char_id` element around the item
    const DocNode* telop = nullptr; // the `telop` the item belongs to (a line of its own)
};

// The unit an external character's cell carries (the geta mark, a full-width placeholder); its
// item's node is the `external_char` element.
constexpr std::uint16_t kExternalCharUnit = 0x3013;

struct FlowItem {
    FlowKind kind = FlowKind::Char;
    std::uint16_t unit = 0;
    const DocNode* node = nullptr; // the text node (characters) or element
    std::uint32_t offset = 0; // unit offset inside a text node
    FlowStyle style;
    bool paragraphStart = false; // the first item of a `p`: begins a new line
    // A ruby group: every base character carries the group's index (1-based); 0 outside ruby.
    std::uint32_t rubyGroup = 0;
    // A `yoko` run: its characters stay on one line together, like a ruby base.
    std::uint32_t yokoGroup = 0;
    std::uint8_t pageControl = 0; // page breaks: 1 on, 2 off, 3 forward, 4 back
    // An object set to a side of the text by its `align`: 1 the lines' start ("left"), 2 their
    // end ("right"). Whether it floats beside the lines is the page geometry's to say.
    std::uint8_t side = 0;
    // A line break's `clear` as written (null: none), which the line breaking applies to the
    // floats beside the next line (applyClearAttribute). It points into the tree, as `node` does.
    const char* clear = nullptr;
};

struct EntryFlow {
    std::vector<FlowItem> items;
    std::vector<std::u16string> rubyTexts; // reading of group g at g - 1
    bool sideObjects = false; // some item is an object set to a side
};

// The base look of the entry's text and the entry type (which gives a page break without a
// turning-page control its value).
struct FlowSettings {
    int charSize = 24;
    int entryType = 1;
    // The font sizes there are: a `font` size is brought down to the largest of them
    // not above it (the smallest when all are larger). Empty: any size.
    std::vector<int> fontSizes;
    std::string fontFamily; // whose sizes they are
};

// Flattens the body `body` (a `text_body` node, or null for an empty flow).
EntryFlow buildEntryFlow(const DocNode* body, const std::uint16_t* text, const FlowSettings& settings);

// A long entry is parsed window by window; each window's tree holds the elements open at its
// start again (reopened) and leaves those open at its end unclosed. Such an element is one
// element of the entry: a paragraph cut by a window edge begins no new line there.
struct WindowEdges {
    std::vector<const DocNode*> reopened;
    std::vector<const DocNode*> leftOpen;
};
// What the walk carries from one window to the next.
struct FlowCarry {
    bool pendingParagraph = false;
    std::uint32_t yokoGroups = 0;
};
// Flattens one window's body onto the end of `flow`.
void appendEntryFlow(EntryFlow* flow, FlowCarry* carry, const DocNode* body, const std::uint16_t* text,
    const FlowSettings& settings, const WindowEdges& edges);

// Whether the entry's `valign` is "middle" (or "m") on its `text_default_attribute` (the first
// element of its text), so that a short entry is centred across the page; never for an entry that
// is a single object (no text beside one object). `root` is the tree's root, `body` its body.
bool isMiddleAligned(const DocNode* root, const DocNode* body, const std::uint16_t* text);

// Whether an attribute's value (null when the attribute is absent) is its long or its short form
// ("left" or "l").
bool attributeValueIs(const char* value, const char* longForm, const char* shortForm);
// The `size` of a `font`: a percentage ("150%" or "150") of the base size, parsed with
// saturation and brought between 25% and 400%; false when there are no digits.
bool parseFontPercent(const char* value, int* percent);
// The 0xRRGGBB of a `color` value ("#00ff00" or "00ff00"); false when it is not 6 hex digits.
bool parseColour(const char* value, std::uint32_t* rgb);
// Where a rule (`hr`) lies on its line: offset from the line start, length and thickness, from
// its `size` ("0.1em": a share of the character size, at least 1), `length` ("100%" of the room,
// or a number of characters, at least 1 and never past the room) and `align` ("left", "right",
// else centred).
struct RulePlacement {
    int offset = 0;
    int length = 0;
    int thickness = 1;
};
RulePlacement placeRule(const DocNode* node, int charSize, int room);
// The turning-page control of a page break in an entry of this type: the attribute's value
// ("on"/"n" 1, "off"/"f" 2, "forward"/"w" 3, "back"/"b" 4), else entry type + 1.
int turningPageControl(const char* value, int entryType);
