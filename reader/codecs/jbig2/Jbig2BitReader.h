// A reader of bits and bytes over one bounded run of a JBIG2 file. Past the end it yields 0xFF
// bytes and remembers the overrun, so a parser checks once per section whether it ran out.
#pragma once

#include <cstdint>

struct BitReader {
    const std::uint8_t* current = nullptr;
    const std::uint8_t* end = nullptr;
    int pendingBits = 0; // 0 to 8
    std::uint8_t pendingByte = 0; // its unread bits at the top
    bool overrun = false;
};

void bitreader_init(BitReader* reader, const std::uint8_t* data, std::uint64_t length) noexcept;
// n bits (1 to 32), most significant first.
std::uint32_t bitreader_read_bits(BitReader* reader, int n) noexcept;
// Drops the pending bits and advances n bytes; an advance past the end stops there, as an overrun.
void bitreader_skip_bytes(BitReader* reader, std::uint64_t n) noexcept;
const std::uint8_t* bitreader_position(const BitReader* reader) noexcept;
std::uint64_t bitreader_remaining(const BitReader* reader) noexcept;
void clear_bytes(std::uint8_t* pointer, std::uint64_t n) noexcept;

// The next whole byte, for the arithmetic decoder (which never leaves bits pending).
inline std::uint8_t bitreader_next_byte(BitReader* reader) noexcept
{
    if (reader->current < reader->end)
        return *reader->current++;
    reader->overrun = true;
    return 0xFF;
}
