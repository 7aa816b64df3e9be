// The geometric tests over a page's active places.
#include "reader/structured/links/PageRegions.h"

bool addLinkArea(PageRegions& regions, const LinkArea& area)
{
    if (regions.areas.size() >= static_cast<std::size_t>(kMaxLinkAreas))
        return false;
    regions.areas.push_back(area);
    return true;
}

const LinkArea* findLinkAreaAt(const PageRegions& regions, int x, int y)
{
    for (const LinkArea& area : regions.areas) {
        if (x >= area.x && x <= area.x + area.width && y >= area.y && y <= area.y + area.height)
            return &area;
    }
    return nullptr;
}

bool spanContainsPoint(const CharIdSpan& span, int px, int py, int pitch)
{
    if (span.startY == -1 || px > span.startX)
        return false;
    // On the first line only the part from the span's start along the line counts.
    if (px > span.startX - pitch && py < span.startY)
        return false;
    const bool hasEnd = span.endX != 0 || span.endY != 0;
    if (hasEnd) {
        if (px < span.endX)
            return false;
        if (px < span.endX + pitch && py > span.endY)
            return false;
    }
    return true;
}
