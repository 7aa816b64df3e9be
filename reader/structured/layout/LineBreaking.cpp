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

bool isLatinWordUnit(std::uint16_t unit)
{
    return (unit >= '0' && unit <= '9') || (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z')
        || unit == '\'';
}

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

int groupAdvance(const EntryFlow& flow, std::size_t begin, std::size_t end, int charGap)
{
    const FlowItem& first = flow.items[begin];
    if (first.yokoGroup != 0)
        return first.style.charSize + charGap; // set across the line in one character cell
    int advance = 0;
    int count = 0;
    for (std::size_t i = begin; i < end; ++i, ++count)
        advance += charAdvance(flow.items[i].unit, flow.items[i].style.charSize) + charGap;
    if (first.rubyGroup != 0 && first.rubyGroup <= flow.rubyTexts.size()) {
        // A base shorter than its reading is spread to the reading's length.
        const int rubyLength = static_cast<int>(flow.rubyTexts[first.rubyGroup - 1].size())
            * rubySizeFor(first.style.charSize);
        advance = std::max(advance, rubyLength);
    }
    return advance;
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
    const bool halfWidth
        = unit < 0x0100 || (unit >= 0xFF61 && unit <= 0xFF9F) || (unit >= 0xFFE8 && unit <= 0xFFEE);
    return halfWidth ? charSize / 2 : charSize;
}

int rubySizeFor(int charSize)
{
    return std::max(charSize / 2, 10);
}

LineSpan breakLine(const EntryFlow& flow, std::size_t start, const LineRules& rules)
{
    LineSpan line;
    line.begin = start;
    const std::size_t count = flow.items.size();
    const FlowItem& head = flow.items[start];
    line.charSize = head.style.charSize;
    // Indents that leave no room for a character shrink to leave room for one: the text stays on
    // the page.
    const int most = std::max(rules.lineLength - head.style.charSize, 0);
    const int firstLine = head.paragraphStart ? head.style.firstLineIndent : 0;
    line.indent = std::min(head.style.startIndent + firstLine, most);
    const int endIndent = std::min(head.style.endIndent, most - line.indent);
    line.room = std::max(rules.lineLength - line.indent - endIndent, head.style.charSize);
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
    std::size_t i = start;
    std::size_t groups = 0;
    bool overflow = false;
    while (i < count) {
        const FlowItem& item = flow.items[i];
        if (i != start && item.paragraphStart)
            break;
        if (item.kind == FlowKind::LineBreak) {
            line.end = i;
            line.next = i + 1;
            return line;
        }
        const bool picture
            = item.kind == FlowKind::Object && inlinePicture(item, rules, &pictureAlong, &pictureAcross);
        if (item.kind != FlowKind::Char && !picture)
            break;
        const std::size_t end = picture ? i + 1 : groupEnd(flow, i);
        const int advance
            = picture ? pictureAlong + rules.charGap : groupAdvance(flow, i, end, rules.charGap);
        if (groups > 0 && line.width + advance > line.room) {
            overflow = true;
            break;
        }
        line.width += advance;
        line.charSize = std::max(line.charSize, item.style.charSize);
        if (picture)
            line.pictureAcross = std::max(line.pictureAcross, pictureAcross);
        line.hasRuby = line.hasRuby || item.rubyGroup != 0;
        ++groups;
        i = end;
    }
    line.end = i;
    line.next = i;
    if (!overflow)
        return line;

    // The line is full and item i would begin the next one.
    const KinsokuSets& sets = rules.sets;
    const FlowItem& first = flow.items[i];
    std::size_t brk = i;
    const auto stepBack = [&](std::size_t at) { return groupStart(flow, at - 1, start); };
    const auto lastUnit = [&](std::size_t at) { return flow.items[at - 1].unit; };
    if (groups > 1 && inSet(sets.lineEndForbidden, lastUnit(brk))) {
        brk = stepBack(brk);
        if (groups > 2 && brk > start) {
            if (inSet(sets.lineEndForbidden, lastUnit(brk)))
                brk = stepBack(brk);
            else if (inSet(sets.lineStartForbidden, flow.items[brk].unit))
                brk = stepBack(brk);
        }
    } else if (first.rubyGroup == 0 && first.yokoGroup == 0 && inSet(sets.hanging, first.unit)
        && inSet(sets.lineStartForbidden, first.unit)
        && !(i + 1 < count && isCharItem(flow.items[i + 1])
            && inSet(sets.lineStartForbidden, flow.items[i + 1].unit))) {
        line.hung = true;
        line.justified = true;
        line.width += charAdvance(first.unit, first.style.charSize) + rules.charGap;
        line.end = i + 1;
        line.next = i + 1;
        return line;
    } else if (groups > 1 && inSet(sets.lineStartForbidden, first.unit)) {
        brk = stepBack(brk);
        if (groups > 2 && brk > start) {
            if (inSet(sets.lineStartForbidden, flow.items[brk].unit))
                brk = stepBack(brk);
            else if (inSet(sets.lineEndForbidden, lastUnit(brk)))
                brk = stepBack(brk);
        }
    } else if (isLatinWordUnit(first.unit) && isLatinWordUnit(lastUnit(brk))) {
        std::size_t word = brk - 1;
        while (
            word > start && isLatinWordUnit(flow.items[word - 1].unit) && flow.items[word - 1].rubyGroup == 0)
            --word;
        if (word > start) {
            brk = word; // the whole word goes to the next line
        } else if (brk - start >= 2) {
            brk -= 1; // a word longer than the line: split it, with room for the hyphen
            line.hyphen = true;
        }
    }
    if (brk <= start)
        brk = i; // nothing earlier to break at: keep the full line
    if (brk != i) {
        line.width = 0;
        line.pictureAcross = 0;
        for (std::size_t j = start; j < brk;) {
            if (inlinePicture(flow.items[j], rules, &pictureAlong, &pictureAcross)) {
                line.width += pictureAlong + rules.charGap;
                line.pictureAcross = std::max(line.pictureAcross, pictureAcross);
                ++j;
                continue;
            }
            const std::size_t end = groupEnd(flow, j);
            line.width += groupAdvance(flow, j, end, rules.charGap);
            j = end;
        }
        if (line.hyphen)
            line.width += charAdvance('-', flow.items[brk - 1].style.charSize) + rules.charGap;
    }
    line.end = brk;
    line.next = brk;
    line.justified = true;
    return line;
}
