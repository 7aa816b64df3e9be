// The book container reader: opens structured-book containers read-only and hands out their
// named entries. Plain functions over a table of 256 handles; every operation returns a
// non-negative value on success or a negative BvfStatus. One process-wide busy word serialises
// the operations, so two threads may read the same container.
#pragma once

#include "reader/structured/container/BvfStatus.h"

#include <cstdint>
#include <string>

int bvfProbe(const char* path);
int bvfOpen(const char* path);
int bvfClose(int handle);
int bvfEntrySize(int handle, const char* name);
// The whole data of the entry (bvfEntrySize bytes) into buffer.
int bvfReadEntry(int handle, const char* name, std::uint8_t* buffer);
// Checks the entry's digest over its whole data, as its first read does, without handing the data
// out: 0 when it matches (then or at an earlier read), kBvfReadError when it does not or the data
// cannot be read. For tools that verify a whole container.
int bvfVerifyEntry(int handle, const char* name);
// Up to length bytes from offset; *count receives the bytes delivered.
int bvfReadEntryAt(int handle, const char* name, std::int64_t offset, std::int64_t length,
    std::int64_t* count, std::uint8_t* buffer);
int bvfEntryCount(int handle);
// The name stays owned by the container until it is closed.
int bvfEntryName(int handle, int index, const char** name);
// Names whose extension matches the pattern (case-insensitively; null: names without extension).
// *list receives a null-terminated array owned by the caller (free it with bvfFreeList) whose
// names stay owned by the container; null when nothing matched. Entries without a name are listed
// as null, so go by the returned count.
int bvfListEntries(int handle, const char* pattern, const char*** list);
void bvfFreeList(const char** list);
int bvfMainDocumentEntry(int handle, const char** name);
int bvfRecordSize(int handle, const char* name, std::int64_t offset);
int bvfReadRecord(int handle, const char* name, std::int64_t offset, std::uint8_t* buffer);
// Buffers of 128, 64, 256, 256, 256, 256, 32 and 5 bytes.
int bvfBookInfoByHandle(int handle, char* idKey, char* idValue, char* text1, char* text2, char* text3,
    char* text4, char* formatName, char* magic);
// Buffers of 64 and 256 bytes each.
int bvfBookInfoByPath(const char* path, char* idValue, char* text1, char* text2, char* text3, char* text4);
// Buffers of 32 and 5 bytes.
int bvfFormatByPath(const char* path, char* formatName, char* magic);
// What the last failed open, probe or by-path read of this thread found wrong, named for the
// reader in one sentence (UTF-8): the part of the file and the fault; empty when it named none.
std::string bvfFaultText();
// The message of an open that failed with `status`, for the reader (UTF-8): what the status means
// and, on a line of its own, what bvfFaultText names.
std::string bvfOpenFailureText(int status);
// True when the file is a book container by its name (ending in ".tlf", in any case, as the book
// list names one) or by its first bytes (any byte and "VFA", the magic's place): such a file is a
// structured book, whether this reader can read it or not. A file named as a container is one
// even when its head is damaged or missing, so that its open is refused by bvfOpen with the
// container's message instead of showing its bytes as text.
bool bvfIsContainerFile(const char* path);
// The digest kind of an entry's header (0 SHA-1, 1 CRC), validating the header if needed; for
// tools that list a container.
int bvfEntryDigestKind(int handle, const char* name);
// For a process with no container open: the next open starts with an empty table.
void bvfReset();
