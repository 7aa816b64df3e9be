// Opening a book by its path and closing it, as the viewer does: the steps that record the book
// among the recent ones and save its position around the open step (navigation/BookFile.h).
// GUI thread only.
#pragma once

// Opens the book at `path` (recorded as the most recent book, restoring its saved position);
// true when it opened. A path longer than the settings' book-path field holds (255 bytes) is
// refused with the warning "ファイル名が長すぎます", the settings untouched.
bool engineOpenBook(const char* path);
// Called when the viewer closes the book: saves the position unless the open failed, then closes.
void closeBook();
