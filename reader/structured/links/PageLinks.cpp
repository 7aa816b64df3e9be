// The page's char_id spans and object rectangles, and the geometric tests over them.
#include "reader/structured/links/PageLinks.h"

#include "reader/structured/book/StructuredBookState.h"

namespace {

PageLinks thePageLinks;

} // namespace

PageLinks& pageLinks()
{
    return thePageLinks;
}

void clearPageLinks(std::uint32_t pageTextColour)
{
    thePageLinks.spans.clear();
    thePageLinks.areas.clear();
    thePageLinks.maskActive = false;
    thePageLinks.insideCharId = false;
    thePageLinks.nestedCharId = false;
    thePageLinks.pageTextColour = pageTextColour;
    thePageLinks.linePitch = 0;
}

void forgetPageLinks()
{
    clearPageLinks(thePageLinks.pageTextColour);
    if (StructuredBookState* state = bookState())
        state->currentLinkNode = nullptr;
}

bool addLinkArea(const LinkArea& area)
{
    if (thePageLinks.areas.size() >= static_cast<std::size_t>(kMaxLinkAreas))
        return false;
    thePageLinks.areas.push_back(area);
    return true;
}

const LinkArea* findLinkAreaAt(int x, int y)
{
    for (const LinkArea& area : thePageLinks.areas) {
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
