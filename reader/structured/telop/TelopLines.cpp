// Telop lines.
#include "reader/structured/telop/TelopLines.h"

#include <algorithm>

namespace {

bool inTelop(const FlowItem& item, const DocNode* telop)
{
    return item.kind == FlowKind::Char && item.style.telop == telop;
}

} // namespace

// `start` must be a valid index. The width, room and character size already in `line` are built
// upon, not reset, so the caller sets them.
void breakTelopLine(const EntryFlow& flow, std::size_t start, const LineRules& rules, LineSpan& line)
{
    const DocNode* telop = flow.items[start].style.telop;
    line.telop = telop;
    line.end = start;
    std::size_t i = start;
    bool full = false;
    while (i < flow.items.size() && inTelop(flow.items[i], telop)) {
        const FlowItem& item = flow.items[i];
        const int advance = charAdvance(item.unit, item.style.charSize) + rules.charGap;
        // The first character is taken even when it is too wide, so the line is not left empty.
        // With room 40 and advances 16, 16, 16, 8 the third overflows, and `full` then keeps out
        // the 8 that would still fit, so no character is skipped over.
        if (!full && (i == start || line.width + advance <= line.room)) {
            line.width += advance;
            line.charSize = std::max(line.charSize, item.style.charSize);
            line.end = i + 1;
        } else {
            full = true;
        }
        ++i;
    }
    // Moves on by at least one item even if the loop matched nothing, so the caller's paging
    // cannot stall here.
    line.next = std::max(i, start + 1);
}

int telopLength(const EntryFlow& flow, const DocNode* telop, int charGap)
{
    int length = 0;
    // A null telop must count as 0: inTelop would otherwise match the characters that belong to no
    // telop.
    for (const FlowItem& item : flow.items)
        if (telop && inTelop(item, telop))
            length += charAdvance(item.unit, item.style.charSize) + charGap;
    return length;
}
