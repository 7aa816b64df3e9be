// The structured-page layout state of the open book, as far as opening, closing and the entry
// table use it: where the page stands in the current entry's text. The page walk that fills it
// comes with the page layout; until then it holds what the open and the tests put there.
// UI thread.
#pragma once

#include <cstdint>

struct PageLayoutState {
    std::int32_t currentTextOffset = 0; // of the page's current node in the entry's text
    bool currentNodeIsText = false; // the page's current node is a text node
    std::int32_t pageStartTextOffset = 0; // the page-start node's text offset
    std::int32_t pageStartCharOffset = 0; // the character offset inside that node
    std::int32_t firstCharTextOffset = 0; // the text offset of the page's first character
};

// The state; null while none exists.
PageLayoutState* pageLayoutState();
// Creates the zeroed state when none exists, then resets it; 1 when created.
int createPageLayoutState();
// Zeroes the state (nothing when none exists).
void resetPageLayoutState();
void destroyPageLayoutState();
// The step after a tree-building pass over an entry's beginning; nothing to do yet.
void layoutAfterPass();
