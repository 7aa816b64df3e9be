// A reader of ".Z" data takes codes in groups of eight of one width: when the width changes it
// drops the rest of the group it was in. Without a clear the width changes after 256, 512, ...
// codes, always at the end of a group; a clear is padded with zero bits to the end of its group.
// The table is cleared only when it is full (at 16 bits) and the coding has stopped gaining.
#include "reader/codecs/kip/write/KipLzwEncoder.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr std::uint8_t kMagic0 = 0x1F;
constexpr std::uint8_t kMagic1 = 0x9D;
constexpr unsigned kWidestCode = 16;
constexpr std::uint8_t kBlockMode = 0x80;
constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kFirstFreeCode = 257;
constexpr unsigned kFirstWidth = 9;
constexpr std::uint32_t kCodeLimit = 1u << kWidestCode;
constexpr std::size_t kSlots = 1u << 17; // twice the codes, so that probes stay short
// Once the table is full, how often the ratio of bytes in to bytes out is looked at.
constexpr std::uint64_t kCheckGap = 10000;

std::size_t slotOf(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - 17);
}

} // namespace

KipLzwEncoder::KipLzwEncoder(std::vector<std::uint8_t>& out)
    : out_(out)
    , keys_(kSlots, 0)
    , codes_(kSlots, 0)
{
    out_.insert(out_.end(), { kMagic0, kMagic1, static_cast<std::uint8_t>(kBlockMode | kWidestCode) });
    bytesOut_ = 3;
    nextCode_ = kFirstFreeCode;
    width_ = kFirstWidth;
}

int KipLzwEncoder::find(std::uint32_t key, std::size_t& slot) const
{
    slot = slotOf(key);
    while (keys_[slot] != 0) {
        if (keys_[slot] == key)
            return codes_[slot];
        slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
}

void KipLzwEncoder::put(std::uint32_t code, unsigned width)
{
    bits_ |= std::uint64_t { code } << bitCount_;
    bitCount_ += width;
    bitsInWidth_ += width;
    while (bitCount_ >= 8) {
        out_.push_back(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        bitCount_ -= 8;
        ++bytesOut_;
    }
}

void KipLzwEncoder::emit(std::uint32_t code)
{
    put(code, width_);
    // The reader widens once the code it will add next no longer fits; it has one entry fewer
    // than this table at each code, so the test is on the code about to be given.
    if (width_ < kWidestCode && nextCode_ > (1u << width_) - 1) {
        ++width_;
        bitsInWidth_ = 0;
    }
}

void KipLzwEncoder::clearTable()
{
    emit(kClearCode);
    const std::uint64_t group = 8 * std::uint64_t { width_ };
    for (std::uint64_t padding = (group - bitsInWidth_ % group) % group; padding > 0;) {
        const unsigned n = padding < 16 ? static_cast<unsigned>(padding) : 16;
        put(0, n);
        padding -= n;
    }
    std::fill(keys_.begin(), keys_.end(), 0);
    nextCode_ = kFirstFreeCode;
    width_ = kFirstWidth;
    bitsInWidth_ = 0;
}

bool KipLzwEncoder::isClearDue()
{
    if (bytesIn_ < nextCheck_)
        return false;
    nextCheck_ = bytesIn_ + kCheckGap;
    const std::uint64_t ratio = (bytesIn_ << 8) / bytesOut_;
    if (ratio > lastRatio_) {
        lastRatio_ = ratio;
        return false;
    }
    lastRatio_ = 0;
    return true;
}

void KipLzwEncoder::add(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        ++bytesIn_;
        if (prefix_ < 0) {
            prefix_ = byte;
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix_) << 8 | byte) + 1;
        std::size_t slot = 0;
        const int found = find(key, slot);
        if (found >= 0) {
            prefix_ = found;
            continue;
        }
        emit(static_cast<std::uint32_t>(prefix_));
        if (nextCode_ < kCodeLimit) {
            keys_[slot] = key;
            codes_[slot] = static_cast<std::uint16_t>(nextCode_++);
        } else if (isClearDue()) {
            clearTable();
        }
        prefix_ = byte;
    }
}

void KipLzwEncoder::finish()
{
    if (prefix_ >= 0)
        emit(static_cast<std::uint32_t>(prefix_));
    prefix_ = -1;
    if (bitCount_ > 0) {
        out_.push_back(static_cast<std::uint8_t>(bits_));
        ++bytesOut_;
    }
    bits_ = 0;
    bitCount_ = 0;
}
