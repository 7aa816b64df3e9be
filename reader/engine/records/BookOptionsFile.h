// The per-book option file beside a structured book ("<book>.cop"): the display values the user
// chose for this book and the changed state of its entries. Big-endian tagged sections:
//   @0 "TLUMENV2.00" (11 bytes), @11 u16 0x9901, @13 u32 length of the rest of the file,
//   section 0x9902 display values, section 0x9903 changed entries (0x9904 each), a final 0.
// Every section is u16 tag, u32 length (bytes after the length up to and including the
// section's closing 0), its fields, a 0. UI thread.
#pragma once

#include <cstdint>
#include <string>

// `bookPath` with its extension replaced by `extension`: the path up to and including the last
// '.' of its file name, then `extension`. False when the file name has no '.' (a '.' in a
// folder name does not count).
bool replaceBookExtension(const char* bookPath, const char* extension, std::string& out);

// "<book>.cop"; false when the book's file name has no extension.
bool optionsFilePath(const char* bookPath, std::string& out);
// Writes the file beside the book, replacing the old one only when the whole file was written;
// 1 on success, 0 when the name cannot be formed or the file cannot be written (the old file is
// then as it was).
int writeBookOptions(const char* bookPath);
// Reads the file and applies it to the open book; 1 when the whole file was valid. Values
// applied before a failure stay applied.
int readBookOptions(const char* bookPath);
// Removes the file; 1 when it was removed.
int deleteBookOptions(const char* bookPath);

// Line-start and line-end forbidden characters of the current document, or the book's defaults
// when the document has none; false when neither exists.
bool isTopProhibited(std::uint16_t code);
bool isEndProhibited(std::uint16_t code);
