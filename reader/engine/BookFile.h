// Opening a book and reading a plain-text book in blocks: the engine decides between a plain-text
// book, which it reads itself 6144 bytes at a time into one block buffer, and a structured book,
// which the structured-book engine opens. Also the small Shift_JIS helpers used on the way (the
// lead-byte test itself is isSjisLeadByte in CharClasses.h). GUI thread only.
#pragma once

#include "reader/engine/CharClasses.h"

#include <cstddef>
#include <cstdint>

// Bytes of one text block; the buffer holds one more for the terminating 0.
inline constexpr int kTextBlockSize = 6144;

// The block buffer: kTextBlockBufferSize bytes (a block and its terminating 0), allocated at the
// first open and freed when the book is closed; null while no plain-text book is open.
extern std::uint8_t* textBlockBuffer;
// Offset of the buffered block relative to textStart, and the bytes it holds.
extern std::int32_t blockStart;
extern std::int32_t blockLength;
// The page shown: where it starts and ends inside textBlockBuffer (null when none).
extern const std::uint8_t* pageStartPtr;
extern const std::uint8_t* pageEndPtr;

// Opens the book at `path` (recorded as the most recent book, restoring its saved position);
// true when it opened.
bool engineOpenBook(const char* path);
// Opens the most recent book of the settings (bookPath, bookPosition); sets bookLoadError on
// failure after telling the user where a message is due.
void loadBook();
// Decides the kind of the book at bookPath and opens its file; false when it could not be opened.
bool openBookFile();
// Called when the viewer closes the book: saves the position unless the open failed, then closes.
void closeBook();
// Frees the block buffer, closes the file and any structured book, and clears the book fields.
void closePlainTextFile();
// True while a plain-text book file is open.
bool plainTextFileOpen();

// Reads up to `n` bytes (at most kTextBlockSize) at `offset` from textStart into the block buffer
// and terminates them with 0; bare-LF text has its LFs turned into CR. Returns 0, or 255 when
// nothing could be read, in which case the buffer and the block fields are left as they were.
int readTextBlock(std::int64_t offset, int n);

// Offset from textStart of a pointer into the block buffer.
std::int64_t blockOffsetOf(const std::uint8_t* p);

// True when the byte at `index` of `text` begins a two-byte character, scanning from the start
// (a lead byte takes the next byte with it).
bool isLeadByteAt(const std::uint8_t* text, std::size_t index);
// True when the last LF of the `length` bytes is not preceded by CR (false without LF, or when
// the LF is the first byte).
bool endsWithBareLf(const std::uint8_t* text, std::size_t length);
// Replaces every LF of the `length` bytes by CR.
void lfToCr(std::uint8_t* text, std::size_t length);

// Test hook: while set, allocating the block buffer fails.
void injectBlockBufferAllocationFailure(bool fail);
