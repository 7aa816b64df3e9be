// Search in a structured book: the entries' XML text is read again (not the laid-out pages) and
// the body text of the elements the page shows is compared with the viewer's search key, across
// text nodes and entries in book order, without wrapping at either end. A hit opens the page that
// holds it; a miss says "見つかりません。" and leaves the page where it was. An empty key searches
// nothing. UI thread.
#pragma once

// Searches from the page's second line (the first line was seen) to the end of the book; true
// when a search ran.
bool searchStructuredForward();
// Searches back from the page start to the book's start; false at the very start of the book,
// where there is nothing before.
bool searchStructuredBackward();
