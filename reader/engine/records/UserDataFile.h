// The per-book user-data file beside a structured book ("<book>.udt"): the two automatic and up
// to 30 user bookmarks and the saved states of the book's two-state objects, for the volume and
// for each entry, tied to the book by its book-information texts. Big-endian tagged sections:
//   @0 "RAZADI2.00" (10 bytes), @10 u16 0xFF00, @12 u32 length of the block up to and including
//   its closing 0, two empty strings, the date of writing, section 0xFF01 (identification),
//   section 0xFF02 (bookmarks 0xFF03, volume states 0xFF41, entry count and offsets), 0,
//   then one section 0xFF40 per entry.
// A file that cannot be read is copied aside under a free name, with a message. UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <string>

// "<book>.udt"; false when the book's file name has no extension.
bool userDataPath(const char* bookPath, std::string& out);
// Writes the file beside the book, replacing the old one only when the whole file was written;
// 1 on success, 0 on failure (the old file is then as it was).
int writeUserData(const char* bookPath);
// Reads the file and applies it to the open book; 1 on success. With `restoreFromSettings` the
// settings' position at the last close wins over a stored automatic bookmark 1 that is older.
// A missing file gives 0 silently; any other failure sets the file aside and tells the user.
int readUserData(const char* bookPath, bool restoreFromSettings);
// Removes the user-data file and the option file; true when the user-data file was removed.
bool deleteUserData(const char* bookPath);
// The user data, then the options when that succeeded; 1 when both were written.
int writePerBookFiles(const char* bookPath);

// The local date and time as "%04d-%02d-%02dT%02d:%02d:%02d" (19 characters and a 0).
void stampDateTime(char out[kDateStampLength + 1]);
// Automatic bookmark 1 moves to automatic bookmark 2, and `position` becomes automatic
// bookmark 1, stamped with the current time.
void storeAutoBookmark(const JumpSlot& position);
// Objects of kind 0 go back to their initial value (when their entry is entered).
void resetObjectEntries(EntryRecord* entry);
