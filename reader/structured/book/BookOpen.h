// Opening and closing a structured book: the container, the compiled main document, the display
// values, the book's fonts, the entry table with the per-book files and the remembered position,
// and the parse of the current entry's text into the document tree. A failed open shows its
// message and leaves nothing open. UI thread.
#pragma once

#include <QString>

#include <cstdint>

// True when the book is open and its current entry's text parsed.
bool openStructuredBook(const char* path);
// Closes the open book; harmless when none is open.
void closeStructuredBook();
// The container handle of the open book, else that of a container being opened; -1 when none.
int openBookHandle();
// True when the file is a book container, by its name or by its magic (bvfIsContainerFile): it is
// opened as a structured book (and refused as one when the container cannot be read), never shown
// as text.
bool isStructuredBookFile(const char* path);
// The message for a negative open status.
QString openErrorText(int code);
// The message of a container that did not open: openErrorText(code) and, on a line of its own,
// what the container reader found wrong with the file.
QString containerOpenErrorText(int code);
// Parses the current entry's text into the document tree: from its start, or in an entry of more
// than 8192 bytes from a segment shortly before the target offset (negative: the pending
// position's). False when there is no text to parse or its encoding was refused.
bool openEntryText(bool goToPosition, std::int64_t offset, int mode);
// Frees the compiled main document and closes its container.
void closeDocumentRoot();

// Fails the next state allocation of an open (tests).
void injectBookStateAllocationFailure(bool fail);
