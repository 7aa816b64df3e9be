// The tagged record files kept beside a structured book (its options and its user data): big-endian
// fields written through a buffered output with seek-back patching, and read back from a file
// image held in memory with a bounds check on every field. One record-file operation at a time,
// on the UI thread: the writers and readers reach the operation's state through one global pointer.
#pragma once

#include "reader/engine/state/ReaderEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// A write buffer in front of a stdio stream (or of a byte vector), for writers that patch section
// lengths after the sections: a patch that lands in the buffered range changes only the buffer.
// The file position the writers see is `base` + `pos`. Any failed seek, write or close is kept in
// `failed` and reported by bwClose.
struct BufferedWriteFile {
    std::FILE* file = nullptr; // null when writing into `memory`
    std::vector<std::uint8_t>* memory = nullptr;
    std::vector<std::uint8_t> buffer;
    long base = 0; // file offset of buffer[0]
    int pos = 0; // cursor within the buffer
    int used = 0; // valid bytes in the buffer
    int capacity = 0; // buffer size in bytes
    bool failed = false;
};

// Opens `path` with fopen(path, mode) behind a buffer of `capacity` bytes (halved when it cannot be
// had, at most three tries). Null when no buffer could be had or the file cannot be opened.
BufferedWriteFile* bwOpen(const char* path, const char* mode, int capacity);
// For tests: buffers larger than `maxBytes` cannot be had (negative: no limit).
void limitRecordBufferAllocation(int maxBytes);
// The same writing into `out` (emptied first) instead of a file; `out` must outlive the handle.
BufferedWriteFile* bwOpenMemory(std::vector<std::uint8_t>& out, int capacity);
// Writes the buffered bytes at `base`; 0, or -1 when the stream refused them.
int bwFlush(BufferedWriteFile* f);
// Flushes, closes the stream and frees the handle: 0 when every write, seek and the close
// succeeded, -1 otherwise.
int bwClose(BufferedWriteFile* f);
long bwSeek(BufferedWriteFile* f, long offset);
long bwTell(const BufferedWriteFile* f);
// Writes size * count bytes at the position; a block larger than the buffer goes straight to the
// stream after a flush. Returns count, or 0 when the block could not be written.
std::size_t bwWrite(const void* data, std::size_t size, std::size_t count, BufferedWriteFile* f);

// The state of one read or write of a record file. Zeroed at the start of each operation; lives
// on the operation's stack and is reached through `recordContext` while the operation runs.
struct RecordFileContext {
    const char* bookPath = nullptr;
    BufferedWriteFile* file = nullptr; // writing
    const std::uint8_t* data = nullptr; // reading: the file image
    std::size_t dataLength = 0;
    bool failed = false; // set by a writer that meets an error it cannot return
    // User-data file only: the settings' automatic bookmark may replace the stored one.
    bool restoreFromSettings = false;
};

// Sets `recordContext` to a context for the lifetime of the object and back to null after.
class RecordContextScope {
public:
    explicit RecordContextScope(RecordFileContext& context) { engine().recordContext = &context; }
    ~RecordContextScope() { engine().recordContext = nullptr; }
    RecordContextScope(const RecordContextScope&) = delete;
    RecordContextScope& operator=(const RecordContextScope&) = delete;
};

// Writers through the context's file; each returns the number of bytes it wrote and marks the
// context failed when the file refused them.
int writeBytes(const void* data, int n);
int writeU8(std::uint32_t value);
int writeU16(std::uint32_t value);
int writeU32(std::uint32_t value);
// A u16 byte count and the bytes without terminator; null or empty writes only 00 00. Texts
// longer than 65535 bytes are cut there.
int writeString(const char* text);
int writeString(const char* text, std::size_t length);
// Writes `value` at `offset` and comes back to the position it left; returns 0.
int patchU32(std::uint32_t value, long offset);
// `value` most significant byte first at `dst`.
void putU32(std::uint8_t* dst, std::uint32_t value);

// Readers of the context's file image. A read of n bytes at p is allowed only when p + n lies
// strictly below the end of the image, so the last byte (every record file ends with a 0 byte) is
// never read. Each advances the cursor only on success.
bool outOfBounds(const std::uint8_t* p, std::size_t n);
// A big-endian field of 1, 2 or 4 bytes as a number.
bool readBE(std::uint8_t& dst, const std::uint8_t*& cursor);
bool readBE(std::uint16_t& dst, const std::uint8_t*& cursor);
bool readBE(std::uint32_t& dst, const std::uint8_t*& cursor);
bool readBytes(void* dst, std::size_t n, const std::uint8_t*& cursor);

// A string inside the image: a pointer to its bytes (not copied, not terminated) and its length.
struct RecordString {
    const std::uint8_t* bytes = nullptr;
    std::uint16_t length = 0;
};
// False when the length cannot be read. A length of 0, or one whose bytes do not fit, leaves
// `bytes` null (the cursor then stays behind the length) and still answers true.
bool readString(RecordString& str, const std::uint8_t*& cursor);
