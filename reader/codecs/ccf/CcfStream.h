// The CCF byte stream: a cursor over a buffer of known length from which big-endian numbers of 1 to
// 4 bytes and byte runs are read, and the matching writing side. Every read is bounded by the
// length given at open; the state lives in the thread's CcfContext.
#pragma once

#include <cstdint>

void ccf_stream_open_read(std::uint64_t length, const std::uint8_t* buffer) noexcept;
// 0, or 1 at the end of the data (nothing stored).
int ccf_stream_read_byte(std::uint8_t* out) noexcept;
// Reads n bytes as a big-endian number into the `size`-byte little-endian object at out: its high
// size − n bytes are cleared first, then the n bytes fill it from its most significant used byte
// down. 1 when n > size (nothing read) or at the end of the data (the bytes read so far stay).
int ccf_stream_read(void* out, int n, int size) noexcept;
// Copies n bytes to out; 1 when fewer than n remain (nothing copied).
int ccf_stream_copy(std::uint64_t n, std::uint8_t* out) noexcept;
// Advances without a test; a later read past the end fails instead.
void ccf_stream_skip(std::uint64_t n) noexcept;
// Skips the 14-byte head: magic, version text and frame length.
void ccf_stream_skip_head() noexcept;
std::uint64_t ccf_stream_position() noexcept;
// Bytes left behind the position (0 at or past the end).
std::uint64_t ccf_stream_remaining() noexcept;

// The version value 100 × d6 + 10 × d8 + d9 of the digits at bytes 6, 8 and 9 of a head of
// `length` bytes. A value of 99 or below (or a head shorter than 10 bytes) sets the error status to
// 4 and gives 1; otherwise the value becomes the stream's version and 0 is returned.
int ccf_parse_version(const std::uint8_t* buffer, std::uint64_t length, int* out) noexcept;
bool ccf_version_above_100() noexcept;

void ccf_stream_open_write(std::uint64_t capacity, std::uint8_t* buffer) noexcept;
// 1 when the position has reached the capacity.
int ccf_stream_write_byte(std::uint8_t value) noexcept;
// Writes the low n ≤ 4 bytes of value, most significant first; 1 when n > 4 or the buffer is full.
int ccf_stream_write(std::uint32_t value, int n) noexcept;
int ccf_stream_write_bytes(std::uint64_t n, const std::uint8_t* data) noexcept;
void ccf_set_version_100() noexcept;
void ccf_set_version_101() noexcept;
int ccf_get_version() noexcept;
// Rewinds the write stream and writes the 14-byte head: "DM", four zero bytes, the version as
// "d.dd" and `length` as a big-endian 32-bit number. 1 when the capacity is below 14.
int ccf_write_head(std::uint32_t length, std::uint64_t capacity, std::uint8_t* buffer) noexcept;
