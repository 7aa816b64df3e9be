// The LZW coding of ".Z" files: a three-byte head (0x1F 0x9D, then block mode and 16 bits at
// most), then codes of 9 to 16 bits packed from the least significant bit of each byte. Code 256
// clears the table; new strings take the codes from 257 on, and the code width grows by one when
// the next new code no longer fits, up to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KipLzwEncoder {
public:
    // Coded bytes are appended to `out`, which the caller may drain between calls.
    explicit KipLzwEncoder(std::vector<std::uint8_t>& out);

    void add(const std::uint8_t* data, std::size_t size);
    // Codes the string still held and the last bits; nothing may be added afterwards.
    void finish();

private:
    void put(std::uint32_t code, unsigned width);
    void emit(std::uint32_t code);
    void clearTable();
    // The code of the string `prefix` followed by `byte`, or -1; `slot` is where it goes.
    int find(std::uint32_t key, std::size_t& slot) const;
    bool isClearDue();

    std::vector<std::uint8_t>& out_;
    std::vector<std::uint32_t> keys_; // (prefix << 8 | byte) + 1; 0 for an empty slot
    std::vector<std::uint16_t> codes_;
    int prefix_ = -1; // the code of the string read so far, -1 before the first byte
    std::uint32_t nextCode_ = 0;
    unsigned width_ = 0;
    std::uint64_t bits_ = 0; // not yet written, the oldest in the low end
    unsigned bitCount_ = 0;
    std::uint64_t bitsInWidth_ = 0; // written since the width last changed
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
    std::uint64_t nextCheck_ = 0;
    std::uint64_t lastRatio_ = 0;
};
