// A bounded reader of the compiled main document's big-endian fields. It never reads past its
// limit: a read that would is refused, the cursor is marked failed and gives zeros from then on,
// so a parser checks `ok()` once per record instead of after every field. Records are a 16-bit
// tag and a 32-bit length counting the bytes after those 6; a record whose end lies beyond the
// enclosing limit is refused.
#pragma once

#include "reader/structured/document/DocumentModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Where a record lies: its tag, its first byte and the byte after it.
struct RecordBounds {
    std::uint16_t tag = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

class RecordCursor {
public:
    RecordCursor() = default;
    // Reads data[position .. size).
    RecordCursor(const std::uint8_t* data, std::size_t size, std::size_t position = 0);

    bool ok() const { return !failed_; }
    void fail() { failed_ = true; }
    std::size_t position() const { return pos_; }
    std::size_t limit() const { return limit_; }
    std::size_t remaining() const { return failed_ ? 0 : limit_ - pos_; }
    // Moves to `position` (at most the limit).
    void seek(std::size_t position);

    std::uint8_t u8();
    std::uint8_t peekU8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32();
    void skip(std::size_t count);
    std::string bytes(std::size_t count);
    // A 16-bit length, then that many bytes.
    std::string countedString();
    // 6 bytes of id.
    DocId id();

    // Reads a record header here: the record must end within this cursor's limit. `body` reads
    // the record's body (bounded by the record's end). False (and failed) when it does not fit.
    bool openRecord(RecordBounds& bounds, RecordCursor& body);

private:
    bool take(std::size_t count);

    const std::uint8_t* data_ = nullptr;
    std::size_t limit_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};
