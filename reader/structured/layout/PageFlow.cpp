// Pages of an entry's flow.
#include "reader/structured/layout/PageFlow.h"

#include "reader/structured/image/ObjectPlacement.h"

#include <algorithm>

int lineOwnExtent(const LineSpan& line, const EntryFlow& flow, const PageFrame& frame)
{
    if (line.floatOnly)
        return 0;
    switch (line.mark) {
    case FlowKind::PageBreak:
        return 0;
    case FlowKind::Object: {
        // A picture takes the line across by its size (size only: nothing is decoded here).
        ObjectImage picture;
        const DocNode* node = line.begin < flow.items.size() ? flow.items[line.begin].node : nullptr;
        if (objectImage(node, frame.vertical, false, frame.across, frame.linePitch, &picture))
            return std::max(
                frame.linePitch, (frame.vertical ? picture.width : picture.height) + frame.lineGap);
        return std::max(frame.linePitch, frame.objectSize + frame.lineGap);
    }
    case FlowKind::Rule:
        return frame.linePitch;
    default:
        break;
    }
    int extent = std::max(frame.linePitch, std::max(line.charSize, line.pictureAcross) + frame.lineGap);
    if (line.hasRuby) {
        // Ruby needs its own room beside the base.
        extent = std::max(extent, line.charSize + rubySizeFor(line.charSize) + 2);
    }
    return extent;
}

namespace {

// The largest character size a text may take: what a line may hold past its room.
constexpr long long kLargestCharSize = 144;

} // namespace

int lineExtent(const LineSpan& line, const EntryFlow& flow, const PageFrame& frame)
{
    int extent = lineOwnExtent(line, flow, frame);
    if (line.floatRest > 0 && (line.mark == FlowKind::PageBreak || line.next >= flow.items.size()))
        extent = std::max(extent, line.floatRest);
    return extent + line.before;
}

FloatContext floatContextAt(
    const EntryFlow& flow, std::size_t at, const LineRules& rules, const PageFrame& frame)
{
    const std::size_t count = flow.items.size();
    at = std::min(at, count);
    if (!flow.sideObjects || at == 0)
        return FloatContext {};
    // Back from `at` until so many lines lie between that no float before them reaches it: at
    // least one line for every place sure to begin a line, and for every line's worth of plain
    // characters; each line takes a line pitch across or more. A side picture met on the way
    // starts the count again before it.
    const long long lineCap = rules.lineLength + 2 * kLargestCharSize;
    const long long needed = (frame.across + kFloatSpacing) / std::max(frame.linePitch, 1) + 2;
    std::size_t anchor = at;
    long long advance = 0;
    long long starts = 0;
    for (std::size_t i = at; i-- > 0;) {
        const FlowItem& item = flow.items[i];
        if (item.kind == FlowKind::PageBreak)
            break; // floats end at a page break
        if (item.side != 0) {
            anchor = i;
            advance = 0;
            starts = 0;
            continue;
        }
        if (item.kind == FlowKind::Char && item.rubyGroup == 0 && item.yokoGroup == 0 && !item.style.telop)
            advance += charAdvance(item.unit, item.style.charSize);
        if (isHardLineStart(flow, i))
            ++starts;
        if (std::max(starts, advance / lineCap) >= needed)
            break;
    }
    // The earliest side picture met begins a line beside no float: lay out from there.
    FloatContext floats;
    for (std::size_t line = anchor; line < at;) {
        const LineSpan span = breakLine(flow, line, rules, floats);
        if (span.next > at)
            break;
        floats = nextFloatContext(floats, span, lineExtent(span, flow, frame));
        line = span.next;
    }
    return floats;
}

std::size_t lineStartOf(
    const EntryFlow& flow, std::size_t item, const LineRules& rules, const PageFrame& frame)
{
    item = std::min(item, flow.items.size());
    std::size_t at = item;
    while (at > 0 && !isHardLineStart(flow, at))
        --at;
    FloatContext floats = floatContextAt(flow, at, rules, frame);
    while (at < item) {
        const LineSpan line = breakLine(flow, at, rules, floats);
        if (line.next > item)
            break;
        floats = nextFloatContext(floats, line, lineExtent(line, flow, frame));
        at = line.next;
    }
    return at;
}

bool isHardLineStart(const EntryFlow& flow, std::size_t i)
{
    if (i == 0 || i >= flow.items.size())
        return true;
    const FlowItem& item = flow.items[i];
    const FlowItem& previous = flow.items[i - 1];
    // What follows a side picture may share the picture's line; a side picture begins a line
    // (or takes one) unless it shares the line of one before it.
    if (previous.side != 0)
        return false;
    if (item.side != 0)
        return true;
    const FlowKind before = previous.kind;
    // A picture may sit on a line among the text: neither it nor what follows it is sure to
    // begin a line.
    const auto inText = [](FlowKind kind) { return kind == FlowKind::Char || kind == FlowKind::Object; };
    return item.paragraphStart || !inText(item.kind) || !inText(before);
}

PageLayout layoutPage(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const PageFrame& frame)
{
    return layoutPage(flow, start, floatContextAt(flow, start, rules, frame), rules, frame);
}

PageLayout layoutPage(const EntryFlow& flow, std::size_t start, const FloatContext& floats,
    const LineRules& rules, const PageFrame& frame)
{
    PageLayout page;
    page.startFloats = floats;
    FloatContext beside = floats;
    std::size_t at = start;
    int used = 0;
    while (at < flow.items.size()) {
        const LineSpan line = breakLine(flow, at, rules, beside);
        const int extent = lineExtent(line, flow, frame);
        if (!page.lines.empty() && used + extent > frame.across)
            break;
        page.lines.push_back(line);
        page.extents.push_back(extent);
        used += extent;
        at = line.next;
        beside = nextFloatContext(beside, line, extent);
        if (line.mark == FlowKind::PageBreak) {
            page.endsAtPageBreak = true;
            break;
        }
    }
    page.next = at;
    page.nextFloats = beside;
    return page;
}

std::size_t previousPageStart(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const PageFrame& frame)
{
    const std::size_t count = flow.items.size();
    start = std::min(start, count);
    if (start == 0)
        return 0;
    // Find a line start far enough back that a page's worth of lines lies between it and the
    // start, never going back over a page break (other than the one that ends the previous page).
    std::size_t anchor = start;
    std::vector<std::size_t> starts;
    std::vector<int> extents;
    FloatContext atStart; // the floats beside the line at `start`
    for (;;) {
        std::size_t candidate = anchor - 1;
        while (candidate > 0 && !isHardLineStart(flow, candidate))
            --candidate;
        anchor = candidate;
        starts.clear();
        extents.clear();
        int total = 0;
        // Laid out beside the floats that reach the anchor from before it.
        atStart = floatContextAt(flow, anchor, rules, frame);
        for (std::size_t at = anchor; at < start;) {
            const LineSpan line = breakLine(flow, at, rules, atStart);
            starts.push_back(at);
            extents.push_back(lineExtent(line, flow, frame));
            total += extents.back();
            atStart = nextFloatContext(atStart, line, extents.back());
            at = line.next;
        }
        const bool boundedByBreak = anchor > 0 && flow.items[anchor - 1].kind == FlowKind::PageBreak;
        if (anchor == 0 || boundedByBreak || total >= 2 * frame.across)
            break;
    }
    // The earliest line start from which a page ends exactly at `start`.
    const std::size_t n = starts.size();
    const bool startEndsPage = start >= count || flow.items[start - 1].kind == FlowKind::PageBreak;
    const int nextExtent
        = startEndsPage ? 0 : lineExtent(breakLine(flow, start, rules, atStart), flow, frame);
    std::size_t fallback = n ? starts[n - 1] : anchor;
    int sum = 0;
    for (std::size_t k = n; k-- > 0;) {
        if (sum + extents[k] > frame.across && k + 1 < n)
            break;
        sum += extents[k];
        fallback = starts[k];
    }
    // Only a start whose lines up to `start` fit on one page can be it; the earliest of those
    // from which no page break intervenes and the line at `start` would not fit.
    int suffix = 0;
    std::size_t earliest = n;
    for (std::size_t k = n; k-- > 0;) {
        if (k + 1 < n && flow.items[starts[k]].kind == FlowKind::PageBreak)
            break;
        if (suffix + extents[k] > frame.across && k + 1 < n)
            break;
        suffix += extents[k];
        // A line that takes no room across (a float alone on its line) always fits at the end
        // of the page before: a page begins with one only where no page ends before it.
        const bool pageBoundary = starts[k] == 0 || flow.items[starts[k] - 1].kind == FlowKind::PageBreak;
        if (extents[k] == 0 && !pageBoundary)
            continue;
        if (startEndsPage || suffix + nextExtent > frame.across)
            earliest = k;
    }
    if (earliest < n)
        return starts[earliest];
    return fallback;
}
