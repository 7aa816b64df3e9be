// Opening a book and reading a plain-text book in blocks: the engine decides between a plain-text
// book, which it reads itself a block at a time into one block buffer (the block sized for the
// page geometry, at least 6144 bytes), and a structured book,
// which the structured-book engine opens. Also the line-end helpers used on the way (the
// Shift_JIS byte walks are in text/ShiftJis.h). GUI thread only.
#pragma once

#include "reader/engine/text/ShiftJis.h"

#include <cstddef>
#include <cstdint>

// Bytes of one text block: never fewer than the floor (the handheld's block), and a full page of
// the largest window with the smallest font stays well below the bound.
inline constexpr int kTextBlockFloorBytes = 6144;
inline constexpr int kMaxTextBlockBytes = 8 * 1024 * 1024;

// The block buffer (the context's textBlockBuffer): textBlockCapacity() bytes and one more for
// the terminating 0, allocated at the first open and freed when the book is closed; null while no
// plain-text book is open. blockStart is the offset of the buffered block relative to textStart,
// blockLength the bytes it holds; pageStartPtr and pageEndPtr where the page shown starts and
// ends inside it (null when none).

// Opens the most recent book of the settings (bookPath, bookPosition); sets bookLoadError on
// failure after telling the user where a message is due.
void loadBook();
// Decides the kind of the book at bookPath and opens its file; false when it could not be opened.
bool openBookFile();
// Frees the block buffer, closes the file and any structured book, and clears the book fields.
void closePlainTextFile();
// The open step's counterpart for a structured book: it closes, when one is open, and the plain-text
// book answers from then on.
void closeStructuredBookIfOpen();
// True while a plain-text book file is open.
bool plainTextFileOpen();

// The bytes a block read takes for the current page geometry (set by reserveTextBlock), and the
// bytes the buffer holds (at least that while a book is open).
int textBlockBytes();
int textBlockCapacity();
// Sets the block size for the page geometry (clamped to kTextBlockFloorBytes..kMaxTextBlockBytes).
// With a book open, a buffer too small for it grows now, keeping the block and every pointer
// into it (page start and end, line table, contents-search start) on the same text; when the
// memory cannot be had the block keeps the size it has.
void reserveTextBlock(int bytes);

// Reads up to `n` bytes (at most textBlockCapacity()) at `offset` from textStart into the block
// buffer and terminates them with 0. Every bare LF (one not after a CR; for the first byte, the
// file's byte before the block decides) becomes a CR, so that it ends a line whatever the rest of
// the file uses; a CR LF pair stays as it is. Byte offsets do not change. Returns 0, or 255 when
// nothing could be read, in which case the buffer and the block fields are left as they were.
int readTextBlock(std::int64_t offset, int n);
// True when the buffered block reaches the end of the text.
bool blockHoldsTextEnd();

// Offset from textStart of a pointer into the block buffer.
std::int64_t blockOffsetOf(const std::uint8_t* p);

// True when the last LF of the `length` bytes is not preceded by CR (false without LF, or when
// the LF is the first byte).
bool endsWithBareLf(const std::uint8_t* text, std::size_t length);
// Replaces every LF of the `length` bytes by CR.
void lfToCr(std::uint8_t* text, std::size_t length);
// Replaces every bare LF of the `length` bytes by CR: an LF whose byte before (`byteBefore` for
// the first byte; 0 when there is none) is not CR. CR LF pairs stay.
void bareLfToCr(std::uint8_t* text, std::size_t length, std::uint8_t byteBefore);

// Test hook: while set, allocating the block buffer fails.
void injectBlockBufferAllocationFailure(bool fail);
