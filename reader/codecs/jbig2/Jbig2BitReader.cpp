// The bounded bit reader of the JBIG2 decoder.
#include "reader/codecs/jbig2/Jbig2BitReader.h"

#include <cstring>

// Serves bits from a one-byte buffer refilled through bitreader_next_byte, while skips and
// positions work on whole bytes; the overrun flag stays set until the next bitreader_init.
void bitreader_init(BitReader* reader, const std::uint8_t* data, std::uint64_t length) noexcept
{
    reader->current = data;
    // A null buffer gets an empty range whatever the length, so the first read overruns.
    reader->end = data == nullptr ? data : data + length;
    reader->pendingBits = 0;
    reader->pendingByte = 0;
    reader->overrun = false;
}

std::uint32_t bitreader_read_bits(BitReader* reader, int n) noexcept
{
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        if (reader->pendingBits == 0) {
            reader->pendingByte = bitreader_next_byte(reader);
            reader->pendingBits = 8;
        }
        // The top bit leaves first: 3 bits from 0xA0 give 1, 0, 1, so value is 5 and 5 bits stay
        // pending.
        value = (value << 1) | (reader->pendingByte >> 7);
        reader->pendingByte = static_cast<std::uint8_t>(reader->pendingByte << 1);
        --reader->pendingBits;
    }
    return value;
}

void bitreader_skip_bytes(BitReader* reader, std::uint64_t n) noexcept
{
    reader->pendingBits = 0;
    // Comparing counts avoids forming a pointer past the end when n is huge.
    if (n > bitreader_remaining(reader)) {
        reader->current = reader->end;
        reader->overrun = true;
        return;
    }
    reader->current += n;
}

const std::uint8_t* bitreader_position(const BitReader* reader) noexcept
{
    return reader->current;
}

std::uint64_t bitreader_remaining(const BitReader* reader) noexcept
{
    return static_cast<std::uint64_t>(reader->end - reader->current);
}

void clear_bytes(std::uint8_t* pointer, std::uint64_t n) noexcept
{
    if (n > 0)
        std::memset(pointer, 0, n);
}
