// Where a line of structured text ends: characters fill the room along the line; a character
// that may not begin a line moves over with the one before it, or hangs past the end when it is
// a hanging mark; one that may not end a line moves to the next. A Latin word whose part on the
// line is short goes over whole; a longer one is split, with a hyphen past the line's end. Lines
// that gave characters to the next line for these rules are justified; a line that simply
// filled keeps its natural spacing. UI thread.
#pragma once

#include "reader/structured/layout/EntryFlow.h"

#include <cstddef>
#include <limits>
#include <string>

struct KinsokuSets {
    std::u16string lineStartForbidden;
    std::u16string lineEndForbidden;
    std::u16string hanging; // empty: nothing hangs
};

// The sets used when neither the entry nor the book gives its own.
const KinsokuSets& defaultKinsokuSets();

struct LineRules {
    int lineLength = 0; // room along the line at no indent, pixels
    int charGap = 0; // spacing added after every character
    KinsokuSets sets;
    // The page's room past the end of a line, where a hanging mark goes; a mark hangs only when
    // its ink stays on the page (see hangingRoomNeeded).
    int hangRoom = std::numeric_limits<int>::max();
    bool vertical = true;
    // What decides whether a picture sits on a line among the text (with the writing direction):
    // the room across the page and the line pitch.
    int pageAcross = 0;
    int linePitch = 0;
    // The room across a line between its outer edge and its characters' cells: a float stands
    // beside the cells of its line.
    int lineGap = 0;
};

// The room past the line's end that a hanging mark of this size needs: its ink sits in the first
// third or so of its cell along the line (half of it for small sizes, and at 24 pixels in
// horizontal writing). With less room the mark still hangs when the characters' spacing is two
// pixels or more and a pixel less after each character on the line makes up the difference.
int hangingRoomNeeded(int charSize, bool vertical);

// Pictures set at a side of the text float beside it: "left" at the lines' start, "right" at
// their end. A float begins a line; that line and the ones after it run beside it, narrowed by
// its size along the line and some spacing, until the lines have covered its size across (and
// the spacing); a page break ends it. A line break's `clear` moves the next line past the floats
// it names, as does a picture that takes a line of its own. A float needs room for three
// characters beside it and a page that holds it with a line more; a side picture without that
// takes a line of its own.
inline constexpr int kFloatSpacing = 5;
inline constexpr int kFloatRoomPitches = 3;

struct SideFloat {
    std::size_t item = 0; // its flow item
    int along = 0; // room it takes from the lines, spacing included
    int across = 0; // across the lines to cover, spacing included; 0: no float
    int covered = 0; // across covered by the lines beside it so far
    int pictureAlong = 0; // the picture's own size
    int pictureAcross = 0;
    int inset = 0; // from the outer edge of its line across to the picture
};

// The floats beside the line about to be laid out: 0 the lines' start side, 1 their end side.
struct FloatContext {
    SideFloat sides[2];
    std::uint8_t pendingClear = 0; // a `clear` before the line: bit 0 start side, bit 1 end side
    bool any() const { return sides[0].across > 0 || sides[1].across > 0 || pendingClear != 0; }
};

struct LineSpan {
    std::size_t begin = 0; // first item on the line
    std::size_t end = 0; // one past the last item shown on it
    std::size_t next = 0; // where the next line begins (after a consumed break mark)
    int width = 0; // used length along the line
    int indent = 0; // where the line starts along: its paragraph's start indent, kept on the line
    int room = 0; // the line's length after its paragraph's indents
    int charSize = 0; // the largest character size on the line
    bool hung = false; // its last character hangs past the room
    // The mark hangs only because every character on the line gives up a pixel of its spacing.
    bool squeezed = false;
    bool hyphen = false; // a split Latin word: a hyphen follows the last character, past the room
    bool justified = false; // characters went to the next line: the slack is spread between the rest
    bool hasRuby = false;
    FlowKind mark = FlowKind::Char; // Rule, Object or PageBreak for a line of that mark
    const DocNode* telop = nullptr; // a telop's line, which never wraps
    int pictureAcross = 0; // the largest picture set among the text, across the line
    // Floats: the line's first `floats` items are floats it begins (their places by side); a
    // float alone (what follows it cannot share its line) takes no room across. `before` is the
    // room across the line leaves empty before it to get past the floats it clears.
    int floats = 0;
    bool floatOnly = false;
    SideFloat placed[2];
    int before = 0;
    std::uint8_t cleared = 0; // sides whose floats the line moved past
    const char* clearAfter = nullptr; // the `clear` of the line break that ends it, as written
    // Across from the line's outer edge that the floats beside it still need: the last line of
    // the content, and a page break, hold the floats' rest, so that no part of a float is lost.
    int floatRest = 0;
};

// The advance of a character of this size along the line: half-width units (ASCII, the
// half-width katakana and signs) take half the size, every other unit (Latin-1 signs such as
// × and ° among them) the whole size.
int charAdvance(std::uint16_t unit, int charSize);
// The size ruby is drawn at beside characters of a size: half of it, at least 10.
int rubySizeFor(int charSize);
// The ruby size the layout reserves for half the character size: the small sizes keep the ruby
// legible (6 gives 5, or 4 for bold text; 8 gives 6; 12 gives 8), others are unchanged.
int rubyCharSize(int half, bool bold);
// The spacing added after every base character of the ruby group [begin, end) when the base is
// shorter than its ruby (at least 1 then); 0 for a base as long, or a ruby of as many characters.
int rubyBaseSpacing(const EntryFlow& flow, std::size_t begin, std::size_t end, int charGap);

// Lays out the line that begins at item `start` (which must be below the item count), beside
// the floats in use (none for the first form).
LineSpan breakLine(const EntryFlow& flow, std::size_t start, const LineRules& rules);
LineSpan breakLine(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const FloatContext& floats);
// The floats beside the line after `line`, which took `extent` across the page.
FloatContext nextFloatContext(const FloatContext& floats, const LineSpan& line, int extent);
// A line break's `clear` (its value as written, null when it has none) applied to `floats`, the
// floats beside the line after the break: "left" or "l", or "all" or "a", moves that line past the
// start side's float when one is in use; otherwise "right" or "r", or "all" or "a", past the end
// side's float when one is in use. One float at most: "all" beside floats of both sides moves past
// the start side's only, and the end side's goes on beside the lines after it. 1 when there is no
// value or the line moves past a float; 0 for any other case (a side without a float, another
// value), which leaves the floats as they are.
int applyClearAttribute(const char* value, FloatContext* floats);
// Whether an item is a side picture that floats in this geometry, and its float.
bool floatPicture(const FlowItem& item, const LineRules& rules, SideFloat* out);
