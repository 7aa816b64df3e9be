// Pages of an entry's flow.
#include "reader/structured/layout/PageFlow.h"

#include "reader/structured/image/ObjectPlacement.h"

#include <algorithm>

int lineExtent(const LineSpan& line, const EntryFlow& flow, const PageFrame& frame)
{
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

bool isHardLineStart(const EntryFlow& flow, std::size_t i)
{
    if (i == 0 || i >= flow.items.size())
        return true;
    const FlowItem& item = flow.items[i];
    const FlowKind before = flow.items[i - 1].kind;
    // A picture may sit on a line among the text: neither it nor what follows it is sure to
    // begin a line.
    const auto inText = [](FlowKind kind) { return kind == FlowKind::Char || kind == FlowKind::Object; };
    return item.paragraphStart || !inText(item.kind) || !inText(before);
}

PageLayout layoutPage(
    const EntryFlow& flow, std::size_t start, const LineRules& rules, const PageFrame& frame)
{
    PageLayout page;
    std::size_t at = start;
    int used = 0;
    while (at < flow.items.size()) {
        const LineSpan line = breakLine(flow, at, rules);
        const int extent = lineExtent(line, flow, frame);
        if (!page.lines.empty() && used + extent > frame.across)
            break;
        page.lines.push_back(line);
        page.extents.push_back(extent);
        used += extent;
        at = line.next;
        if (line.mark == FlowKind::PageBreak) {
            page.endsAtPageBreak = true;
            break;
        }
    }
    page.next = at;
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
    for (;;) {
        std::size_t candidate = anchor - 1;
        while (candidate > 0 && !isHardLineStart(flow, candidate))
            --candidate;
        anchor = candidate;
        starts.clear();
        extents.clear();
        int total = 0;
        for (std::size_t at = anchor; at < start;) {
            const LineSpan line = breakLine(flow, at, rules);
            starts.push_back(at);
            extents.push_back(lineExtent(line, flow, frame));
            total += extents.back();
            at = line.next;
        }
        const bool boundedByBreak = anchor > 0 && flow.items[anchor - 1].kind == FlowKind::PageBreak;
        if (anchor == 0 || boundedByBreak || total >= 2 * frame.across)
            break;
    }
    // The earliest line start from which a page ends exactly at `start`.
    const std::size_t n = starts.size();
    const bool startEndsPage = start >= count || flow.items[start - 1].kind == FlowKind::PageBreak;
    const int nextExtent = startEndsPage ? 0 : lineExtent(breakLine(flow, start, rules), flow, frame);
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
        if (startEndsPage || suffix + nextExtent > frame.across)
            earliest = k;
    }
    if (earliest < n)
        return starts[earliest];
    return fallback;
}
