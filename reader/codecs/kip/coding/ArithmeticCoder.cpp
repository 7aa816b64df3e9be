// The bilevel arithmetic coder. The interval [L, L + R) lives in 32 bits with R kept above a
// quarter (0x40000000) after every step; an interval straddling the half is widened around it and
// its bit left pending until the next decided bit. The decoder mirrors the encoder's register
// moves on V, so both sides agree on when the pending count passes kAcMaxPending.
#include "reader/codecs/kip/coding/ArithmeticCoder.h"

namespace {

constexpr std::uint32_t kHalf = 0x80000000u;
constexpr std::uint32_t kQuarter = 0x40000000u;
constexpr std::uint32_t kStartRange = 0x7FFFFFFFu;

// The part of R given to the less probable value: (R >> 16) × min(p, q), at most R / 2.
std::uint32_t lessProbableShare(AcCoderState& s, std::uint32_t p, std::uint32_t* q) noexcept
{
    if (p > kAcCertain)
        p = kAcCertain;
    *q = kAcCertain - p;
    s.rangeHigh = s.range >> 16;
    return s.rangeHigh * (p < *q ? p : *q);
}

void resetRegisters(AcCoderState& s) noexcept
{
    s.low = 0;
    s.range = kStartRange;
    s.pending = 0;
}

// The decoder's start at the position given: V takes the next 32 bits.
void readValue(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    AcCoderState& s = ac_state();
    s.value = 0;
    for (int i = 0; i < 32; ++i)
        ac_get_bit(&s.value, limit, buffer, position);
    resetRegisters(s);
}

} // namespace

AcCoderState& ac_state() noexcept
{
    thread_local AcCoderState state;
    return state;
}

int ac_put_bit(int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept
{
    if (*position >= limit)
        return 1;
    const std::uint64_t byte = *position / 8;
    const auto mask = static_cast<std::uint8_t>(1u << (*position % 8));
    if (bit)
        buffer[byte] = static_cast<std::uint8_t>(buffer[byte] | mask);
    else
        buffer[byte] = static_cast<std::uint8_t>(buffer[byte] & ~mask);
    ++*position;
    return 0;
}

int ac_put_bit_plus_pending(
    int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept
{
    AcCoderState& s = ac_state();
    if (ac_put_bit(bit, limit, position, buffer))
        return 1;
    for (; s.pending > 0; --s.pending) {
        if (ac_put_bit(!bit, limit, position, buffer))
            return 1;
    }
    return 0;
}

int ac_encoder_start(std::uint64_t* position) noexcept
{
    *position = 0;
    resetRegisters(ac_state());
    return 0;
}

int ac_encoder_renorm(std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept
{
    AcCoderState& s = ac_state();
    while (s.range <= kQuarter - 1) {
        if (s.low >= kHalf) {
            if (ac_put_bit_plus_pending(1, limit, position, buffer))
                return 1;
            s.low -= kHalf;
        } else if (s.low + s.range > kHalf) {
            ++s.pending;
            s.low -= kQuarter;
        } else if (ac_put_bit_plus_pending(0, limit, position, buffer)) {
            return 1;
        }
        s.low <<= 1;
        s.range <<= 1;
    }
    return 0;
}

int ac_encoder_flush(std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept
{
    AcCoderState& s = ac_state();
    const std::uint32_t point = (s.low + s.range / 2) >> 29;
    for (int bit = 2; bit >= 0; --bit) {
        if (ac_put_bit_plus_pending((point >> bit) & 1, limit, position, buffer))
            return 1;
    }
    s.pending = 0;
    return 0;
}

int ac_encode(
    std::uint32_t p, int bit, std::uint64_t limit, std::uint64_t* position, std::uint8_t* buffer) noexcept
{
    AcCoderState& s = ac_state();
    std::uint32_t q = 0;
    const std::uint32_t share = lessProbableShare(s, p, &q);
    const bool lessProbable = (p > q) ? bit != 0 : bit == 0;
    if (lessProbable) {
        // An empty share is a value the probability rules out: coding it would leave no interval.
        if (share == 0)
            return 1;
        s.low += s.range - share;
        s.range = share;
    } else {
        s.range -= share;
    }
    if (ac_encoder_renorm(limit, position, buffer))
        return 1;
    if (s.pending > kAcMaxPending) {
        // The restarted stream goes on behind the flushed bits; the decoder restarts at the same
        // place, so nothing coded before is written over.
        if (ac_encoder_flush(limit, position, buffer))
            return 1;
        resetRegisters(s);
    }
    return 0;
}

int ac_get_bit(
    std::uint32_t* value, std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    std::uint32_t bit = 0;
    if (*position < limit)
        bit = (buffer[*position / 8] >> (*position % 8)) & 1u;
    *value = (*value << 1) | bit;
    ++*position;
    return 0;
}

int ac_decoder_start(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    *position = 0;
    readValue(limit, buffer, position);
    return 0;
}

int ac_decoder_renorm(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    AcCoderState& s = ac_state();
    while (s.range <= kQuarter - 1) {
        if (s.low >= kHalf) {
            s.low -= kHalf;
            s.value -= kHalf;
            s.pending = 0;
        } else if (s.low + s.range > kHalf) {
            s.low -= kQuarter;
            s.value -= kQuarter;
            ++s.pending;
        } else {
            s.pending = 0;
        }
        s.low <<= 1;
        s.range <<= 1;
        ac_get_bit(&s.value, limit, buffer, position);
    }
    return 0;
}

int ac_decoder_flush(std::uint64_t limit, const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    AcCoderState& s = ac_state();
    for (int i = 0; i < 3; ++i)
        ac_get_bit(&s.value, limit, buffer, position);
    s.pending = 0;
    return 0;
}

int ac_decode(std::uint32_t p, int* bit, std::uint64_t limit, const std::uint8_t* buffer,
    std::uint64_t* position) noexcept
{
    AcCoderState& s = ac_state();
    std::uint32_t q = 0;
    const std::uint32_t share = lessProbableShare(s, p, &q);
    const int moreProbable = p > q ? 0 : 1;
    if (s.value - s.low < s.range - share) {
        *bit = moreProbable;
        s.range -= share;
    } else {
        *bit = 1 - moreProbable;
        s.low += s.range - share;
        s.range = share;
    }
    ac_decoder_renorm(limit, buffer, position);
    if (s.pending > kAcMaxPending) {
        ac_decoder_flush(limit, buffer, position);
        // V holds 32 bits read ahead of the point where the encoder restarted: step back over
        // them and read the restarted stream from there.
        *position -= 32;
        readValue(limit, buffer, position);
    }
    return 0;
}
