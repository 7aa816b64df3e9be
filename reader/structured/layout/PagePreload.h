// The first picture of the following page, found after a page is drawn and decoded by the next
// page-forward step before that page is laid out, so that turning onto a page of pictures does
// not wait for its decoding in the middle of the drawing. UI thread.
#pragma once

#include <string>

struct PagingState;

struct PendingPageImage {
    int type = 0;
    std::string name; // empty: nothing to load
};

// Finds the first picture of the page after the one laid out in `p`; nothing at the end of the
// entry's content.
void probeNextPage(const PagingState& p);
const PendingPageImage& pendingPageImage();
// Decodes the pending picture into the page-image cache and forgets it; false when there was
// none or it could not be decoded.
bool loadPendingPageImage();
void clearPendingPageImage();
