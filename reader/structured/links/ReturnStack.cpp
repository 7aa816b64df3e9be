// Popping the link return stack.
#include "reader/structured/links/ReturnStack.h"

#include "reader/engine/navigation/Navigation.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/links/PageLinks.h"

#include <algorithm>

bool popReturnPosition()
{
    StructuredBookState* state = bookState();
    // A negative entry in the front slot means the stack is empty.
    if (!state || state->returnStack.front().entry < 0)
        return false;
    // Copied first, because the shift overwrites the front slot: A, B, C becomes B, C, C, and
    // entry -1 then marks the last slot as free.
    const BookPosition target = state->returnStack.front();
    std::move(state->returnStack.begin() + 1, state->returnStack.end(), state->returnStack.begin());
    state->returnStack.back().entry = -1;
    forgetPageLinks();
    gotoPosition(target);
    redrawPage(0);
    return true;
}
