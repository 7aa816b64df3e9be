// The regions of the structured page on display.
#include "reader/structured/links/PageLinks.h"

#include "reader/structured/book/StructuredBookState.h"

namespace {

PageRegions theShownRegions;

} // namespace

const PageRegions& shownPageRegions()
{
    return theShownRegions;
}

void showPageLinks(PageRegions&& regions)
{
    theShownRegions = std::move(regions);
    if (StructuredBookState* state = bookState()) {
        // The regions have been moved away by now, so both nodes are read from the stored object.
        // With no open book only the stored regions change.
        state->currentLinkNode = theShownRegions.currentLink;
        state->currentObjectNode = theShownRegions.currentObject;
    }
}

void forgetPageLinks()
{
    // Assigning an empty value also drops the picture, telop and cell lists.
    theShownRegions = PageRegions {};
    if (StructuredBookState* state = bookState())
        state->currentLinkNode = nullptr;
}
