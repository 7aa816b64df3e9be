// Buffered output with seek-back patching, and the big-endian field writers and readers of the
// record files. All integers on disk are big-endian.
#include "reader/engine/records/RecordIo.h"

#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A negative value lifts the limit. The setting is global and holds for each later open until
// limitRecordBufferAllocation changes it.
int bufferAllocationLimit = -1;

// A buffer of `capacity` bytes, or of a half or a quarter of it when memory is short.
bool allocateBuffer(BufferedWriteFile& f, int capacity)
{
    // A request for 8192 bytes is tried as 8192, 4096 and 2048. Skipping a size over the test
    // limit still halves it, so a limit of 3000 ends with 2048.
    for (int attempt = 0; attempt < 3 && capacity > 0; ++attempt, capacity /= 2) {
        if (bufferAllocationLimit >= 0 && capacity > bufferAllocationLimit)
            continue;
        try {
            f.buffer.assign(static_cast<std::size_t>(capacity), 0);
            // This is the size really obtained, perhaps smaller than the one asked for; bwWrite
            // decides by it when to flush.
            f.capacity = capacity;
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    return false;
}

// Writes `n` bytes at file offset `offset` of the stream or the byte vector.
bool writeAt(BufferedWriteFile& f, long offset, const std::uint8_t* data, std::size_t n)
{
    if (n == 0)
        return true;
    // The vector grows with zeros up to the end of the write, so a gap left by a seek past its end
    // reads as 0. A write inside the existing bytes overwrites them and keeps the size, which the
    // length patches rely on.
    if (f.memory) {
        const std::size_t end = static_cast<std::size_t>(offset) + n;
        try {
            if (f.memory->size() < end)
                f.memory->resize(end, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::memcpy(f.memory->data() + offset, data, n);
        return true;
    }
    if (std::fseek(f.file, offset, SEEK_SET) != 0)
        return false;
    return std::fwrite(data, 1, n, f.file) == n;
}

BufferedWriteFile* currentFile()
{
    return engine().recordContext ? engine().recordContext->file : nullptr;
}

// A failure stays in the context's `failed`, so writers may ignore the return value:
// commitRecordFile looks at the flag before it replaces a file.
int writeThroughContext(const void* data, std::size_t n)
{
    BufferedWriteFile* f = currentFile();
    if (!f || bwWrite(data, 1, n, f) != n) {
        if (engine().recordContext)
            engine().recordContext->failed = true;
        return 0;
    }
    return static_cast<int>(n);
}

} // namespace

BufferedWriteFile* bwOpen(const char* path, const char* mode, int capacity)
{
    auto* f = new (std::nothrow) BufferedWriteFile;
    if (!f)
        return nullptr;
    // The buffer comes before fopen, since a mode such as "wb" empties an existing file at once;
    // when memory is short the file is still untouched.
    if (!allocateBuffer(*f, capacity)) {
        delete f;
        return nullptr;
    }
    f->file = std::fopen(path, mode);
    if (!f->file) {
        delete f;
        return nullptr;
    }
    return f;
}

void limitRecordBufferAllocation(int maxBytes)
{
    bufferAllocationLimit = maxBytes;
}

BufferedWriteFile* bwOpenMemory(std::vector<std::uint8_t>& out, int capacity)
{
    auto* f = new (std::nothrow) BufferedWriteFile;
    if (!f)
        return nullptr;
    if (!allocateBuffer(*f, capacity)) {
        delete f;
        return nullptr;
    }
    // `out` is emptied only after the buffer was obtained, so a failed open leaves its contents
    // alone. It holds the whole image only after bwClose has flushed.
    out.clear();
    f->memory = &out;
    return f;
}

// All `used` bytes are written, but `base` moves only to the cursor, so bwTell answers the same
// before and after. With base 100, used 50 and pos 20, bytes 100 to 149 go out and base becomes
// 120. A failure is sticky: later flushes also return -1.
int bwFlush(BufferedWriteFile* f)
{
    if (f->used != 0) {
        if (!writeAt(*f, f->base, f->buffer.data(), static_cast<std::size_t>(f->used)))
            f->failed = true;
        f->used = 0;
        f->base += f->pos;
        f->pos = 0;
    }
    return f->failed ? -1 : 0;
}

int bwClose(BufferedWriteFile* f)
{
    if (!f)
        return -1;
    bwFlush(f);
    // stdio may hold bytes back until the close, so a full disk can show up only here.
    if (f->file && std::fclose(f->file) != 0)
        f->failed = true;
    const bool failed = f->failed;
    delete f;
    return failed ? -1 : 0;
}

// Inside the buffered range, its end included, only the cursor moves. With base 4096 and used 100,
// offset 4100 gives pos 4, while offset 12 flushes and starts an empty buffer at 12. The result is
// the offset even when that flush fails; bwClose reports it.
long bwSeek(BufferedWriteFile* f, long offset)
{
    if (offset < f->base || offset > f->base + f->used) {
        bwFlush(f);
        f->base = offset;
    }
    f->pos = static_cast<int>(offset - f->base);
    return offset;
}

long bwTell(const BufferedWriteFile* f)
{
    return f->base + f->pos;
}

std::size_t bwWrite(const void* data, std::size_t size, std::size_t count, BufferedWriteFile* f)
{
    // Buffer positions are ints, so a product above 0x7fffffff is refused before it is formed. The
    // test for size 0 avoids dividing by zero.
    if (size != 0 && count > static_cast<std::size_t>(0x7fffffff) / size) {
        f->failed = true;
        return 0;
    }
    const std::size_t n = size * count;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A block that exactly fills the buffer stays in it: with capacity 8192 and pos 8190, 2 bytes
    // fit and 3 cause a flush. A block larger than the capacity always passes through this flush,
    // so pos and used are 0 below.
    if (static_cast<std::size_t>(f->pos) + n > static_cast<std::size_t>(f->capacity))
        bwFlush(f);
    if (n > static_cast<std::size_t>(f->capacity)) {
        // Larger than the whole buffer: straight to the stream, which is now in step with `base`.
        if (!writeAt(*f, f->base, bytes, n)) {
            f->failed = true;
            return 0;
        }
        f->base += static_cast<long>(n);
        return count;
    }
    if (n > 0)
        std::memcpy(f->buffer.data() + f->pos, bytes, n);
    f->pos += static_cast<int>(n);
    // Overwriting earlier bytes must not shorten the valid range: with used 100, a 4-byte patch at
    // pos 14 leaves pos 18 and used 100.
    f->used = std::max(f->used, f->pos);
    return count;
}

// A count of zero or less writes nothing and does not mark the context failed.
int writeBytes(const void* data, int n)
{
    if (n <= 0)
        return 0;
    return writeThroughContext(data, static_cast<std::size_t>(n));
}

int writeU8(std::uint32_t value)
{
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    return writeThroughContext(&byte, 1);
}

// Only the low 16 bits are kept, high byte first: 0x1234 becomes 12 34.
int writeU16(std::uint32_t value)
{
    const std::uint8_t bytes[2] = { static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value) };
    return writeThroughContext(bytes, 2);
}

int writeU32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    putU32(bytes, value);
    return writeThroughContext(bytes, 4);
}

int writeString(const char* text)
{
    return writeString(text, text ? std::strlen(text) : 0);
}

int writeString(const char* text, std::size_t length)
{
    // The count and the bytes must be cut alike; otherwise a reader would take the rest of the
    // text for the next field.
    const std::size_t n = text ? std::min<std::size_t>(length, 0xffff) : 0;
    int written = writeU16(static_cast<std::uint32_t>(n));
    if (n > 0)
        written += writeThroughContext(text, n);
    return written;
}

// The return value says nothing about success; a failure shows in the context or at bwClose. When
// `offset` lies outside the buffer, the first seek flushes what was pending and the seek back
// flushes the four patched bytes.
int patchU32(std::uint32_t value, long offset)
{
    BufferedWriteFile* f = currentFile();
    if (!f) {
        if (engine().recordContext)
            engine().recordContext->failed = true;
        return 0;
    }
    const long back = bwTell(f);
    bwSeek(f, offset);
    writeU32(value);
    bwSeek(f, back);
    return 0;
}

void putU32(std::uint8_t* dst, std::uint32_t value)
{
    dst[0] = static_cast<std::uint8_t>(value >> 24);
    dst[1] = static_cast<std::uint8_t>(value >> 16);
    dst[2] = static_cast<std::uint8_t>(value >> 8);
    dst[3] = static_cast<std::uint8_t>(value);
}

// Without a context or an image every position counts as out of bounds, so the readers fail
// instead of touching memory. In an image of 10 bytes, 3 bytes at offset 6 are allowed and 4 are
// not. Comparing with length - offset avoids a sum that could wrap.
bool outOfBounds(const std::uint8_t* p, std::size_t n)
{
    if (!engine().recordContext || !engine().recordContext->data || p < engine().recordContext->data)
        return true;
    const std::size_t offset = static_cast<std::size_t>(p - engine().recordContext->data);
    const std::size_t length = engine().recordContext->dataLength;
    // p + n must lie strictly below the end: offset + n < length.
    return offset >= length || n >= length - offset;
}

namespace {

// The whole field is checked first, so a failure leaves both `dst` and the cursor unchanged. Bytes
// 01 02 give 0x0102, or 258. The value is gathered in 32 bits, so T may be at most 4 bytes wide.
template <typename T> bool readNumber(T& dst, const std::uint8_t*& cursor)
{
    if (outOfBounds(cursor, sizeof(T)))
        return false;
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k)
        value = (value << 8) | cursor[k];
    dst = static_cast<T>(value);
    cursor += sizeof(T);
    return true;
}

} // namespace

bool readBE(std::uint8_t& dst, const std::uint8_t*& cursor)
{
    return readNumber(dst, cursor);
}

bool readBE(std::uint16_t& dst, const std::uint8_t*& cursor)
{
    return readNumber(dst, cursor);
}

bool readBE(std::uint32_t& dst, const std::uint8_t*& cursor)
{
    return readNumber(dst, cursor);
}

bool readBytes(void* dst, std::size_t n, const std::uint8_t*& cursor)
{
    if (outOfBounds(cursor, n))
        return false;
    if (n > 0)
        std::memcpy(dst, cursor, n);
    cursor += n;
    return true;
}

bool readString(RecordString& str, const std::uint8_t*& cursor)
{
    // Clearing first keeps a reused `str` from showing the previous text after a failure.
    str = RecordString {};
    std::uint16_t length = 0;
    if (!readBE(length, cursor))
        return false;
    // The length is kept even when the bytes do not fit; a non-zero length with null `bytes` is
    // how readText recognises a cut text.
    str.length = length;
    if (length == 0 || outOfBounds(cursor, length))
        return true;
    str.bytes = cursor;
    cursor += length;
    return true;
}
