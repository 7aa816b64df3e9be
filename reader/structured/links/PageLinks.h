// The active places of the structured page on display: the regions derived from the page last
// placed and drawn, which taps, the link commands and the image view query. They point into the
// current entry's tree, so they are valid only until the next layout. UI thread.
#pragma once

#include "reader/structured/links/PageRegions.h"

// The regions of the page on display (empty before the first page and after a jump).
const PageRegions& shownPageRegions();
// The page drawn becomes the one on display; its current link and object become the book's.
void showPageLinks(PageRegions&& regions);

// After the reader left the page (a jump): the spans, rectangles and the book's current link
// point into a tree that is gone, so none of them may be used until the next page is drawn.
void forgetPageLinks();
