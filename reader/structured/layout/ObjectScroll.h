// A picture larger across than the page stands alone on its page and is shown a page at a time:
// page forward scrolls on through it before the page moves on, page back scrolls back before the
// page moves back. UI thread.
#pragma once

struct PagingState;

// How far the picture of the page shown is scrolled across (0 on any other page).
int tallObjectScroll(const PagingState& state);
// Scrolls the page's picture one page on (direction 1) or back (-1); false when there is no
// such picture or it is already at that end, and the page itself is to move.
bool scrollTallObject(PagingState& state, int direction);
// The page moves: the next picture page shows from its start.
void forgetObjectScroll(PagingState& state);
