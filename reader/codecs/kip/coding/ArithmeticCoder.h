// A bilevel arithmetic coder with 32-bit registers, carry-free output through pending bits, and
// probabilities the caller supplies per bit (it never adapts them). The coded buffer is a byte
// array with a length in bits; bit position n is bit n mod 8 of byte n div 8 (least significant
// bit first), and the caller owns the position counter the coder advances. The registers live
// per thread (ac_state()): one encode or decode at a time on a thread.
#pragma once

#include <cstdint>

// A probability p is the chance that the bit is 0, in units of 1/65536 (0 to kAcCertain); the
// more probable value is 0 when p > 0x10000 − p, else 1.
constexpr std::uint32_t kAcCertain = 0x10000;

// After this many pending bits both sides flush and restart the coder where the stream stands.
constexpr std::uint32_t kAcMaxPending = 256;

struct AcCoderState {
    std::uint32_t low = 0; // L
    std::uint32_t range = 0x7FFFFFFF; // R
    std::uint32_t value = 0; // V, the decoder's code value
    std::uint32_t rangeHigh = 0; // R >> 16 of the last coding step
    std::uint32_t pending = 0; // bits waiting for the next decided bit
};

AcCoderState& ac_state() noexcept;

// Encoding. Results are 0, or 1 when the buffer of `limit` bits is full (the bits written stay).
int ac_encoder_start(std::uint64_t* position) noexcept;
// Codes one bit. A bit the probability rules out (0 at p = 0, 1 at p = kAcCertain) cannot be
// coded: 1, nothing coded.
int ac_encode(
    std::uint32_t p, int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept;
int ac_encoder_renorm(std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept;
// Emits the three bits that name a point inside the interval; pending = 0.
int ac_encoder_flush(std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept;
// Emits the bit, then the pending count of inverted bits.
int ac_put_bit_plus_pending(
    int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept;
// Sets or clears the bit at the position and advances; 1 (nothing written) at the limit.
int ac_put_bit(int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept;

// Decoding never fails: bits at or past the limit read as 0. Results are 0.
int ac_decoder_start(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept;
int ac_decode(std::uint32_t p, int* bit, std::uint64_t limit, const std::uint8_t* buffer,
    std::uint64_t* position) noexcept;
int ac_decoder_renorm(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept;
int ac_decoder_flush(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept;
// *value = 2 × *value + the bit at the position; advances.
int ac_get_bit(
    std::uint32_t* value, std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept;
