// The open book's bookmarks, reading position and the small state queries asked after an entry
// change. Bookmarks 0 and 1 are the two automatic ones (the latest reading places), 2 and up the
// user's; a bookmark without a title of its own shows a default title. UI thread.
#pragma once

#include "reader/structured/book/StructuredBookState.h"

#include <QString>

int bookmarkCount();
// True when 0 <= n < count and the bookmark holds a position.
bool isBookmarkSet(int n);
// The stored title, else the default title; empty when n is out of range.
QString bookmarkTitle(int n);
// Stores the title; an empty one brings the default title back.
void setBookmarkTitle(int n, const QString& title);
// Removes bookmark n, moving the later ones down; a bad index changes nothing.
void deleteBookmark(int n);

// The current position: in the book-information view the position saved on entering it, else
// the current entry with the page start (with `exact`, the page's first character). 1.
int currentPosition(BookPosition& out, bool exact);
// Makes the position pending and opens its entry there; 1.
int gotoPosition(const BookPosition& position);
bool hasPendingPosition();
bool hasTableOfContents();
// Pushes the current position and opens the first of the first three entries that has a link;
// false when none has one.
bool openTocEntry();
bool documentHasError();
void markDocumentError();
// After the current entry changed: its objects back to their initial values, the display values
// merged again and the menu bar's buttons brought up to date.
void onEntryChanged();

// Opening an entry at an anchor (the page layout's entry change): for now it makes the entry
// current and parses its text.
void openEntryAt(int entryIndex, const char* anchor);
// Pushes the current position on the link return stack.
void pushReturnPosition();
