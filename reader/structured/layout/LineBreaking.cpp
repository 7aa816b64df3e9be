// The line breaking of structured text. Characters of one ruby base or one `yoko` run are a unit
// that never splits; the stepping back of the kinsoku rules moves over such units whole.
#include "reader/structured/layout/LineBreaking.h"

#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/telop/TelopLines.h"

#include <algorithm>

namespace {

bool inSet(const std::u16string& set, std::uint16_t unit)
{
    return unit != 0 && set.find(static_cast<char16_t>(unit)) != std::u16string::npos;
}

// The units that make a Latin word for the word wrap: letters, and a comma that clings to them.
bool isLatinWordUnit(std::uint16_t unit)
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit == ',';
}

// A word is moved whole to the next line only when its part on this line is short: a blank at
// most this many units before the break. A longer word is split there with a hyphen.
constexpr std::size_t kWordWrapReach = 6;

bool isCharItem(const FlowItem& item)
{
    return item.kind == FlowKind::Char;
}

// A picture that sits on a line among the text: its size along and across the line.
bool inlinePicture(const FlowItem& item, const LineRules& rules, int* along, int* across)
{
    if (item.kind != FlowKind::Object)
        return false;
    InlinePicture picture;
    if (!inlinePictureSize(item.node, rules.vertical, rules.pageAcross, rules.linePitch, &picture))
        return false;
    *along = picture.along;
    *across = picture.across;
    return true;
}

// The first item of the unbreakable group that holds item i.
std::size_t groupStart(const EntryFlow& flow, std::size_t i, std::size_t floor)
{
    const FlowItem& item = flow.items[i];
    while (i > floor) {
        const FlowItem& before = flow.items[i - 1];
        const bool sameRuby = item.rubyGroup != 0 && before.rubyGroup == item.rubyGroup;
        const bool sameYoko = item.yokoGroup != 0 && before.yokoGroup == item.yokoGroup;
        if (!sameRuby && !sameYoko)
            break;
        --i;
    }
    return i;
}

// One past the group that begins at item i.
std::size_t groupEnd(const EntryFlow& flow, std::size_t i)
{
    const FlowItem& first = flow.items[i];
    std::size_t j = i + 1;
    while (j < flow.items.size() && isCharItem(flow.items[j]) && !flow.items[j].paragraphStart
        && ((first.rubyGroup != 0 && flow.items[j].rubyGroup == first.rubyGroup)
            || (first.yokoGroup != 0 && flow.items[j].yokoGroup == first.yokoGroup)))
        ++j;
    return j;
}

int groupAdvance(const EntryFlow& flow, std::size_t begin, std::size_t end, const LineRules& rules)
{
    const int charGap = rules.charGap;
    const FlowItem& first = flow.items[begin];
    if (first.yokoGroup != 0 && rules.vertical)
        return first.style.charSize + charGap; // set across the line in one character cell
    int advance = 0;
    for (std::size_t i = begin; i < end; ++i)
        advance += charAdvance(flow.items[i].unit, flow.items[i].style.charSize) + charGap;
    return advance + rubyBaseSpacing(flow, begin, end, charGap) * static_cast<int>(end - begin);
}

// The places that advance along the line in items [begin, end) of one group: each character, or
// one cell for a horizontal run across a vertical line.
int advancePlaces(const EntryFlow& flow, std::size_t begin, std::size_t end, const LineRules& rules)
{
    if (flow.items[begin].kind != FlowKind::Char || (flow.items[begin].yokoGroup != 0 && rules.vertical))
        return 1;
    return static_cast<int>(end - begin);
}

// Whether a mark of this size may hang past a full line of `places` advances (the mark's own
// among them): when the room past the line holds its ink, or else when taking a pixel from the
// spacing after every character makes that room, which needs at least two pixels of spacing
// (`squeezed` then).
bool hangingFits(const LineRules& rules, int hangRoom, int charSize, int places, bool* squeezed)
{
    const int needed = hangingRoomNeeded(charSize, rules.vertical);
    *squeezed = false;
    if (hangRoom >= needed)
        return true;
    if (rules.charGap < 2 || static_cast<long long>(hangRoom) + places < needed)
        return false;
    *squeezed = true;
    return true;
}

} // namespace

const KinsokuSets& defaultKinsokuSets()
{
    static const KinsokuSets sets {
        u"、。，．・：；？！゛゜ヽヾゝゞ々ー）］｝」』〕〉》】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!),"
        u".:;?]}",
        u"（［｛「『〔〈《【([{",
        u"、。，．,.",
    };
    return sets;
}

int charAdvance(std::uint16_t unit, int charSize)
{
    // Latin-1 signs such as U+00D7 and U+00B0 are the full-width signs of Japanese text.
    const bool halfWidth
        = unit <= 0x7E || (unit >= 0xFF61 && unit <= 0xFF9F) || (unit >= 0xFFE8 && unit <= 0xFFEE);
    return halfWidth ? charSize / 2 : charSize;
}

int hangingRoomNeeded(int charSize, bool vertical)
{
    if (charSize <= 12 || (!vertical && charSize == 24))
        return charSize / 2;
    return charSize / 3 + (charSize == 16 || charSize == 20 ? 1 : 0);
}

int rubyCharSize(int half, bool bold)
{
    switch (half) {
    case 6:
        return bold ? 4 : 5;
    case 8:
        return 6;
    case 12:
        return 8;
    default:
        return half;
    }
}

int rubyBaseSpacing(const EntryFlow& flow, std::size_t begin, std::size_t end, int charGap)
{
    const FlowItem& first = flow.items[begin];
    if (first.rubyGroup == 0 || first.rubyGroup > flow.rubyTexts.size() || end <= begin)
        return 0;
    const int bases = static_cast<int>(end - begin);
    const int rubies = static_cast<int>(flow.rubyTexts[first.rubyGroup - 1].size());
    int baseLength = 0;
    for (std::size_t i = begin; i < end; ++i)
        baseLength += charAdvance(flow.items[i].unit, flow.items[i].style.charSize) + charGap;
    const int rubyLength = rubies * rubyCharSize(first.style.charSize / 2, first.style.bold);
    if (rubies == bases || baseLength >= rubyLength)
        return 0;
    return std::max((rubyLength - baseLength) / bases, 1);
}

int rubySizeFor(int charSize)
{
    return std::max(charSize / 2, 10);
}

namespace {

// A line beginning at `start`: its character size, and where it starts and how much room it has
// after its paragraph's indents, between floats that take `startRoom` at the lines' start and
// `endRoom` at their end.
LineSpan startLine(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, int startRoom, int endRoom)
{
    LineSpan line;
    line.begin = start;
    const FlowItem& head = flow.items[start];
    line.charSize = head.style.charSize;
    // Indents that leave no room for a character shrink to leave room for one: the text stays on
    // the page.
    const int most = std::max(rules.lineLength - head.style.charSize, 0);
    const FlowStyle& style = head.style;
    const long long gap = rules.charGap;
    long long before = style.startIndent + style.startGaps * gap;
    long long after = style.endIndent + style.endGaps * gap;
    const long long usable = std::max<long long>(rules.lineLength - before - after, 0);
    before += usable * style.startPercent / 100;
    after += usable * style.endPercent / 100;
    if (head.paragraphStart)
        before += style.firstLineIndent + style.firstLineGaps * gap;
    line.indent = static_cast<int>(std::clamp<long long>(before, 0, most));
    const int endIndent = static_cast<int>(std::clamp<long long>(after, 0, most - line.indent));
    line.room = std::max(rules.lineLength - line.indent - endIndent, head.style.charSize);
    if (startRoom > 0 || endRoom > 0) {
        // Beside floats: the paragraph's indents count from the float's edge.
        line.indent += startRoom;
        line.room = std::max(line.room - startRoom - endRoom, head.style.charSize);
    }
    return line;
}

// How the filling of a line stopped: at `at`, which begins the next line unless the line ended
// at a line break; `overflow` when the group at `at` did not fit. `groups` and `places` count
// what went on the line: its unbreakable groups and the advances a squeezed line takes a pixel
// from.
struct LineFill {
    std::size_t at = 0;
    std::size_t groups = 0;
    int places = 0;
    bool overflow = false;
};

// Puts whole groups (characters, ruby bases, horizontal runs, pictures among the text) on the
// line from `start` while they fit; the line ends before a paragraph, at a line break or at a
// mark that takes a line of its own.
LineFill fillLine(const EntryFlow& flow, std::size_t start, const LineRules& rules, LineSpan& line)
{
    LineFill fill;
    const std::size_t count = flow.items.size();
    std::size_t i = start;
    while (i < count) {
        const FlowItem& item = flow.items[i];
        if (i != start && item.paragraphStart)
            break;
        if (item.kind == FlowKind::LineBreak) {
            line.end = i;
            line.next = i + 1;
            fill.at = i;
            return fill;
        }
        int pictureAlong = 0;
        int pictureAcross = 0;
        const bool picture
            = item.kind == FlowKind::Object && inlinePicture(item, rules, &pictureAlong, &pictureAcross);
        if (item.kind != FlowKind::Char && !picture)
            break;
        const std::size_t end = picture ? i + 1 : groupEnd(flow, i);
        const int advance = picture ? pictureAlong + rules.charGap : groupAdvance(flow, i, end, rules);
        if (fill.groups > 0 && line.width + advance > line.room) {
            fill.overflow = true;
            break;
        }
        line.width += advance;
        line.charSize = std::max(line.charSize, item.style.charSize);
        if (picture)
            line.pictureAcross = std::max(line.pictureAcross, pictureAcross);
        line.hasRuby = line.hasRuby || item.rubyGroup != 0;
        ++fill.groups;
        fill.places += advancePlaces(flow, i, end, rules);
        i = end;
    }
    line.end = i;
    line.next = i;
    fill.at = i;
    return fill;
}

// A full line whose next item is a hanging mark keeps it past its end, when nothing that must not
// begin a line follows the mark and its ink stays on the page (`hangRoom` past the end). True when
// the mark hangs.
bool hangMark(
    const EntryFlow& flow, const LineRules& rules, int hangRoom, const LineFill& fill, LineSpan& line)
{
    const KinsokuSets& sets = rules.sets;
    const std::size_t i = fill.at;
    const FlowItem& first = flow.items[i];
    const bool hangs = first.rubyGroup == 0 && first.yokoGroup == 0 && inSet(sets.hanging, first.unit)
        && inSet(sets.lineStartForbidden, first.unit)
        && !(i + 1 < flow.items.size() && isCharItem(flow.items[i + 1])
            && inSet(sets.lineStartForbidden, flow.items[i + 1].unit))
        && hangingFits(rules, hangRoom, first.style.charSize, fill.places + 1, &line.squeezed);
    if (!hangs)
        return false;
    line.hung = true;
    line.width += charAdvance(first.unit, first.style.charSize) + rules.charGap;
    if (line.squeezed)
        line.width -= fill.places + 1;
    line.end = i + 1;
    line.next = i + 1;
    return true;
}

// Where a full line breaks when a character that must not end a line would end it, or one that
// must not begin a line would begin the next: a group back, and one more when the break there
// would break either rule again.
std::size_t kinsokuBreak(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const LineFill& fill)
{
    const KinsokuSets& sets = rules.sets;
    std::size_t brk = groupStart(flow, fill.at - 1, start);
    if (fill.groups > 2 && brk > start
        && (inSet(sets.lineEndForbidden, flow.items[brk - 1].unit)
            || inSet(sets.lineStartForbidden, flow.items[brk].unit)))
        brk = groupStart(flow, brk - 1, start);
    return brk;
}

// A Latin word cut by the line's end: its blank stays on the line past its end; a word whose part
// on the line is short goes over whole (its blank stays here: `brk` moves back to the word); a
// longer one is split with a hyphen. True when that settles the line.
bool wrapLatinWord(
    const EntryFlow& flow, std::size_t start, const LineFill& fill, LineSpan& line, std::size_t* brk)
{
    const std::size_t i = fill.at;
    const FlowItem& first = flow.items[i];
    if (first.unit == ' ' && first.rubyGroup == 0 && first.yokoGroup == 0) {
        line.end = i + 1;
        line.next = i + 1;
        return true;
    }
    if (!isLatinWordUnit(first.unit))
        return false;
    std::size_t blank = *brk;
    for (std::size_t k = *brk; k > start && *brk - k <= kWordWrapReach; --k) {
        const FlowItem& before = flow.items[k - 1];
        if (before.unit == ' ' && before.rubyGroup == 0 && before.yokoGroup == 0) {
            blank = k;
            break;
        }
        if (before.unit > 0x7F || before.rubyGroup != 0 || before.yokoGroup != 0)
            break;
    }
    if (blank == *brk) {
        line.hyphen = true; // the hyphen follows past the line's end
        return true;
    }
    *brk = blank;
    return false;
}

// The line's width and its largest picture across, for the items [start, brk) left on it.
void measureLineTo(
    const EntryFlow& flow, std::size_t start, std::size_t brk, const LineRules& rules, LineSpan& line)
{
    line.width = 0;
    line.pictureAcross = 0;
    int pictureAlong = 0;
    int pictureAcross = 0;
    for (std::size_t j = start; j < brk;) {
        if (inlinePicture(flow.items[j], rules, &pictureAlong, &pictureAcross)) {
            line.width += pictureAlong + rules.charGap;
            line.pictureAcross = std::max(line.pictureAcross, pictureAcross);
            ++j;
            continue;
        }
        const std::size_t end = groupEnd(flow, j);
        line.width += groupAdvance(flow, j, end, rules);
        j = end;
    }
}

// The line of text (or of a mark) that begins at `start`, in the room left between floats that
// take `startRoom` at the lines' start and `endRoom` at their end; a mark may hang into
// `hangRoom` past the line's end.
LineSpan breakTextLine(const EntryFlow& flow, std::size_t start, const LineRules& rules, int startRoom,
    int endRoom, int hangRoom)
{
    LineSpan line = startLine(flow, start, rules, startRoom, endRoom);
    const FlowItem& head = flow.items[start];
    int pictureAlong = 0;
    int pictureAcross = 0;
    if (head.kind != FlowKind::Char && !inlinePicture(head, rules, &pictureAlong, &pictureAcross)) {
        line.end = start + (head.kind == FlowKind::LineBreak ? 0 : 1);
        line.next = start + 1;
        line.mark = head.kind == FlowKind::LineBreak ? FlowKind::Char : head.kind;
        return line;
    }
    if (head.style.telop) {
        breakTelopLine(flow, start, rules, line);
        return line;
    }
    const LineFill fill = fillLine(flow, start, rules, line);
    if (!fill.overflow)
        return line;

    // The line is full and item fill.at would begin the next one.
    const KinsokuSets& sets = rules.sets;
    const std::size_t i = fill.at;
    const std::uint16_t lastUnit = flow.items[i - 1].unit;
    std::size_t brk = i;
    bool pushedByWordWrap = false;
    if (fill.groups > 1 && inSet(sets.lineEndForbidden, lastUnit)) {
        brk = kinsokuBreak(flow, start, rules, fill);
    } else if (hangMark(flow, rules, hangRoom, fill, line)) {
        return line;
    } else if (fill.groups > 1 && inSet(sets.lineStartForbidden, flow.items[i].unit)) {
        brk = kinsokuBreak(flow, start, rules, fill);
    } else if (lastUnit <= 0x7F && isLatinWordUnit(lastUnit)) {
        if (wrapLatinWord(flow, start, fill, line, &brk))
            return line;
        pushedByWordWrap = brk != i;
    }
    if (brk <= start)
        brk = i; // nothing earlier to break at: keep the full line
    if (brk != i)
        measureLineTo(flow, start, brk, rules, line);
    line.end = brk;
    line.next = brk;
    // Characters pushed to the next line leave slack that is spread over the line; a line that
    // broke where it filled keeps its natural spacing.
    line.justified = brk != i && !pushedByWordWrap;
    return line;
}

bool inUse(const FloatContext& floats, int side)
{
    return floats.sides[side].across > 0;
}

// Whether the item after a float shares the float's line: text, a line break, a rule, a picture
// among the text, or a float of the other side that leaves room for three characters beside both.
bool sharesFloatLine(const EntryFlow& flow, std::size_t i, const LineRules& rules, const FloatContext& floats)
{
    if (i >= flow.items.size())
        return false;
    const FlowItem& item = flow.items[i];
    switch (item.kind) {
    case FlowKind::Char:
        return !item.style.telop;
    case FlowKind::LineBreak:
    case FlowKind::Rule:
        return true;
    case FlowKind::Object: {
        SideFloat other;
        if (floatPicture(item, rules, &other)) {
            const int side = item.side - 1;
            const int pitch = item.style.charSize + rules.charGap;
            return !inUse(floats, side)
                && rules.lineLength - floats.sides[1 - side].along - other.along >= kFloatRoomPitches * pitch;
        }
        int along = 0;
        int across = 0;
        return inlinePicture(item, rules, &along, &across);
    }
    default:
        return false;
    }
}

} // namespace

bool floatPicture(const FlowItem& item, const LineRules& rules, SideFloat* out)
{
    if (item.kind != FlowKind::Object || item.side == 0)
        return false;
    ObjectImage picture;
    if (!objectImage(item.node, rules.vertical, false, rules.pageAcross, rules.linePitch, &picture))
        return false;
    if (picture.align != "left" && picture.align != "right")
        return false;
    const int along = rules.vertical ? picture.height : picture.width;
    const int across = rules.vertical ? picture.width : picture.height;
    const int pitch = item.style.charSize + rules.charGap;
    out->along = along + kFloatSpacing + rules.charGap;
    out->inset = std::max(rules.lineGap, 0);
    out->across = out->inset + across + kFloatSpacing;
    out->covered = 0;
    out->pictureAlong = along;
    out->pictureAcross = across;
    // Text beside it needs room for three characters; the page must hold it and a line after it.
    return rules.lineLength - out->along >= kFloatRoomPitches * pitch
        && out->across + rules.linePitch <= rules.pageAcross;
}

LineSpan breakLine(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const FloatContext& floats)
{
    const FlowItem& head = flow.items[start];
    if (!floats.any() && head.side == 0)
        return breakTextLine(flow, start, rules, 0, 0, rules.hangRoom);
    FloatContext here = floats;
    std::uint8_t clearing = head.kind == FlowKind::PageBreak ? 0 : floats.pendingClear;
    SideFloat placed;
    const bool isFloat = floatPicture(head, rules, &placed);
    const int side = isFloat ? head.side - 1 : 0;
    int along = 0;
    int across = 0;
    if (isFloat) {
        // A float goes below one of its side still in use, and below one of the other side that
        // would leave too little room between them.
        const int pitch = head.style.charSize + rules.charGap;
        if (inUse(here, side))
            clearing |= static_cast<std::uint8_t>(1 << side);
        if (rules.lineLength - here.sides[1 - side].along - placed.along < kFloatRoomPitches * pitch)
            clearing |= static_cast<std::uint8_t>(1 << (1 - side));
    } else if (head.kind == FlowKind::Object && !inlinePicture(head, rules, &along, &across)) {
        clearing = 3; // a picture that takes its own line goes below the floats
    }
    int before = 0;
    std::uint8_t cleared = 0;
    for (int s = 0; s < 2; ++s) {
        if ((clearing & (1 << s)) && inUse(here, s)) {
            before = std::max(before, here.sides[s].across - here.sides[s].covered);
            cleared |= static_cast<std::uint8_t>(1 << s);
            here.sides[s] = SideFloat {};
        }
    }
    here.pendingClear = 0;
    LineSpan line;
    if (isFloat) {
        placed.item = start;
        here.sides[side] = placed;
        if (sharesFloatLine(flow, start + 1, rules, here)) {
            line = breakLine(flow, start + 1, rules, here);
        } else {
            line.charSize = head.style.charSize;
            line.end = line.next = start + 1;
            line.mark = FlowKind::Object;
            line.floatOnly = true;
        }
        line.begin = start;
        ++line.floats;
        line.placed[side] = placed;
    } else {
        const int startRoom = inUse(here, 0) ? here.sides[0].along : 0;
        const int endRoom = inUse(here, 1) ? here.sides[1].along : 0;
        // Beside a float at the end, a mark hangs only into the spacing before it.
        line = breakTextLine(
            flow, start, rules, startRoom, endRoom, endRoom > 0 ? kFloatSpacing : rules.hangRoom);
        const std::size_t ended = line.end;
        if (line.next == ended + 1 && ended < flow.items.size()
            && flow.items[ended].kind == FlowKind::LineBreak)
            line.clearAfter = flow.items[ended].clear;
    }
    line.before = before;
    line.cleared = cleared;
    // A line a float shares has the rest of the floats beside it already, its own among them.
    for (int s = 0; s < 2; ++s) {
        if (inUse(here, s))
            line.floatRest = std::max(line.floatRest, here.sides[s].across - here.sides[s].covered);
    }
    return line;
}

LineSpan breakLine(const EntryFlow& flow, std::size_t start, const LineRules& rules)
{
    return breakLine(flow, start, rules, FloatContext {});
}

FloatContext nextFloatContext(const FloatContext& floats, const LineSpan& line, int extent)
{
    FloatContext next = floats;
    next.pendingClear = 0;
    for (int s = 0; s < 2; ++s) {
        if (line.cleared & (1 << s))
            next.sides[s] = SideFloat {};
        if (inUse(next, s))
            next.sides[s].covered += extent;
        if (line.placed[s].across > 0) {
            next.sides[s] = line.placed[s];
            next.sides[s].covered = extent - line.before;
        }
        // Floats end where the lines beside them have covered them, and at a page break.
        if (next.sides[s].covered >= next.sides[s].across || line.mark == FlowKind::PageBreak)
            next.sides[s] = SideFloat {};
    }
    applyClearAttribute(line.clearAfter, &next);
    return next;
}

int applyClearAttribute(const char* value, FloatContext* floats)
{
    if (!value)
        return 1;
    const bool all = attributeValueIs(value, "all", "a");
    for (int side = 0; side < 2; ++side) {
        const bool named
            = all || attributeValueIs(value, side == 0 ? "left" : "right", side == 0 ? "l" : "r");
        if (named && inUse(*floats, side)) {
            floats->pendingClear |= static_cast<std::uint8_t>(1 << side);
            return 1;
        }
    }
    return 0;
}
