// Bounded MSB-first bit reader over main data: bits past the end read as zero and never touch
// memory beyond it. Internal to the frame library.
#pragma once

#include <cstdint>
#include <cstring>

namespace mp3 {

// The 64 bits of data[byte..byte + 7], most significant first; bytes from endByte on read as
// zero and are never touched.
inline uint64_t loadBe64Bounded(const unsigned char* data, int byte, int endByte)
{
    if (byte + 8 <= endByte) {
        uint64_t loaded;
        std::memcpy(&loaded, data + byte, 8);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        return __builtin_bswap64(loaded);
#endif
    }
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | (byte + i < endByte ? data[byte + i] : 0u);
    return word;
}

class BitReader {
public:
    // data[0..] with the first bit at bitOffset (0..7); bitCount bits may be read.
    BitReader(const unsigned char* data, int bitOffset, int bitCount)
        : data_(data)
        , pos_(bitOffset)
        , end_(bitOffset + (bitCount > 0 ? bitCount : 0))
    {
    }

    // Next n bits (n <= 24) without consuming them.
    uint32_t peek(int n) const
    {
        const int byte = pos_ >> 3;
        const int endByte = (end_ + 7) >> 3;
        uint32_t word;
        if (byte + 4 <= endByte) {
            word = (uint32_t(data_[byte]) << 24) | (uint32_t(data_[byte + 1]) << 16)
                | (uint32_t(data_[byte + 2]) << 8) | uint32_t(data_[byte + 3]);
        } else {
            word = 0;
            for (int i = 0; i < 4; ++i) {
                word <<= 8;
                if (byte + i < endByte)
                    word |= data_[byte + i];
            }
        }
        word <<= (pos_ & 7);
        return n == 0 ? 0u : word >> (32 - n);
    }

    // The next 64 bits, most significant first. As with peek, bytes from the one holding the last
    // readable bit on read as zero; at least 57 of the bits are past the current position.
    uint64_t peek64() const { return loadBe64Bounded(data_, pos_ >> 3, (end_ + 7) >> 3) << (pos_ & 7); }

    uint32_t read(int n)
    {
        const uint32_t v = peek(n);
        pos_ += n;
        return v;
    }

    uint32_t bit() { return read(1); }
    void skip(int n) { pos_ += n; }
    int position() const { return pos_; }
    int end() const { return end_; }
    int remaining() const { return end_ - pos_; }
    bool overrun() const { return pos_ > end_; }

private:
    const unsigned char* data_;
    int pos_; // bits from data_
    int end_;
};

} // namespace mp3
