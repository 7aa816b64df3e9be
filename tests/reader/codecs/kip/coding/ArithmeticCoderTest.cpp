// The bilevel arithmetic coder: round trips at random and extreme probabilities, a run of pending
// bits long enough to restart the coder, the interval convention and a full buffer.
#include "reader/codecs/kip/coding/ArithmeticCoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Symbol {
    std::uint32_t p;
    int bit;
};

// Encodes the symbols into a buffer of `limitBits`; the result of the first failing call, else 0.
int encode(const std::vector<Symbol>& symbols, std::vector<std::uint8_t>* buffer, std::uint64_t limitBits,
    std::uint64_t* position)
{
    buffer->assign(limitBits / 8 + 1, 0);
    ac_encoder_start(position);
    for (const Symbol& symbol : symbols) {
        if (int result = ac_encode(symbol.p, symbol.bit, limitBits, position, buffer->data()))
            return result;
    }
    return ac_encoder_flush(limitBits, position, buffer->data());
}

std::vector<int> decode(
    const std::vector<Symbol>& symbols, const std::vector<std::uint8_t>& buffer, std::uint64_t limitBits)
{
    std::uint64_t position = 0;
    ac_decoder_start(limitBits, buffer.data(), &position);
    std::vector<int> bits;
    for (const Symbol& symbol : symbols) {
        int bit = -1;
        ac_decode(symbol.p, &bit, limitBits, buffer.data(), &position);
        bits.push_back(bit);
    }
    ac_decoder_flush(limitBits, buffer.data(), &position);
    return bits;
}

std::vector<int> bitsOf(const std::vector<Symbol>& symbols)
{
    std::vector<int> bits;
    for (const Symbol& symbol : symbols)
        bits.push_back(symbol.bit);
    return bits;
}

TEST(ArithmeticCoder, RoundTripsRandomBitsAtRandomAndExtremeProbabilities)
{
    std::mt19937 random(7);
    std::vector<Symbol> symbols;
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t draw = random() % 8;
        std::uint32_t p = draw == 0 ? 0x8000 : draw == 1 ? 0 : draw == 2 ? kAcCertain : 1 + random() % 0xFFFF;
        int bit = static_cast<int>(random() & 1);
        if (p == 0)
            bit = 1; // the only value a probability of 0 allows
        else if (p == kAcCertain)
            bit = 0;
        else if (i % 2 == 0)
            bit = (random() & 0xFFFF) >= p ? 1 : 0; // bits that follow their probability
        symbols.push_back({ p, bit });
    }
    std::vector<std::uint8_t> buffer;
    std::uint64_t position = 0;
    const std::uint64_t limit = 8u * 1024 * 1024;
    ASSERT_EQ(encode(symbols, &buffer, limit, &position), 0);
    EXPECT_EQ(decode(symbols, buffer, position), bitsOf(symbols));
}

TEST(ArithmeticCoder, CertainBitsTakeNoRoomAndImpossibleOnesAreRefused)
{
    std::vector<std::uint8_t> buffer(16, 0);
    std::uint64_t position = 0;
    ac_encoder_start(&position);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(ac_encode(0, 1, 128, &position, buffer.data()), 0);
        ASSERT_EQ(ac_encode(kAcCertain, 0, 128, &position, buffer.data()), 0);
    }
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(ac_encode(0, 0, 128, &position, buffer.data()), 1);
    EXPECT_EQ(ac_encode(kAcCertain, 1, 128, &position, buffer.data()), 1);
}

// Keeping the half point inside the interval makes every renormalisation a pending one, so the
// count passes its bound and both sides restart mid-stream.
TEST(ArithmeticCoder, RoundTripsRunsOfMoreThan256PendingBits)
{
    std::mt19937 random(11);
    std::vector<Symbol> symbols;
    std::vector<std::uint8_t> buffer(1 << 16, 0);
    const std::uint64_t limit = 8u * buffer.size();
    std::uint64_t position = 0;
    std::uint32_t mostPending = 0;
    int restarts = 0;
    ac_encoder_start(&position);
    for (int i = 0; i < 20000; ++i) {
        const AcCoderState before = ac_state();
        const std::uint32_t p = 0x4000 + random() % 0x8000;
        const std::uint32_t q = kAcCertain - p;
        const std::uint32_t share = (before.range >> 16) * (p < q ? p : q);
        const std::uint32_t split = before.low + before.range - share;
        const bool halfInside = before.low <= 0x80000000u && 0x80000000u - before.low < before.range;
        const int moreProbable = p > q ? 0 : 1;
        int bit = static_cast<int>(random() & 1);
        if (halfInside)
            bit = 0x80000000u < split ? moreProbable : 1 - moreProbable;
        symbols.push_back({ p, bit });
        ASSERT_EQ(ac_encode(p, bit, limit, &position, buffer.data()), 0);
        const AcCoderState after = ac_state();
        if (after.pending > mostPending)
            mostPending = after.pending;
        if (before.pending > 200 && after.pending < before.pending && after.range == 0x7FFFFFFFu
            && after.low == 0)
            ++restarts;
    }
    ASSERT_EQ(ac_encoder_flush(limit, &position, buffer.data()), 0);
    EXPECT_GT(mostPending, 240u);
    EXPECT_GE(restarts, 2);
    EXPECT_EQ(decode(symbols, buffer, position), bitsOf(symbols));
}

TEST(ArithmeticCoder, LessProbableValueTakesTheUpperPart)
{
    struct Case {
        std::uint32_t p;
        int bit;
        std::uint32_t low;
        std::uint32_t range;
        std::uint64_t bitsOut;
    };
    // s = (0x7FFFFFFF >> 16) × min(p, q) = 0x7FFF × 0x8000 = 0x3FFF8000 at p = 0x8000.
    const Case cases[] = {
        // 1 is the more probable value at an even split, coded by the lower part.
        { 0x8000, 1, 0, 0x7FFFFFFF - 0x3FFF8000, 0 },
        // 0 takes the upper part [0x40007FFF, 0x7FFFFFFF), a quarter or less: a 0 goes out and
        // the interval doubles.
        { 0x8000, 0, 2 * 0x40007FFFu, 2 * 0x3FFF8000u, 1 },
        { 0xC000, 0, 0, 0x7FFFFFFF - 0x7FFF * 0x4000, 0 },
        { 0x4000, 1, 0, 0x7FFFFFFF - 0x7FFF * 0x4000, 0 },
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buffer(8, 0);
        std::uint64_t position = 0;
        ac_encoder_start(&position);
        ASSERT_EQ(ac_encode(c.p, c.bit, 64, &position, buffer.data()), 0);
        EXPECT_EQ(ac_state().low, c.low) << c.p << " " << c.bit;
        EXPECT_EQ(ac_state().range, c.range) << c.p << " " << c.bit;
        EXPECT_EQ(position, c.bitsOut);
        EXPECT_EQ(buffer[0], 0);
    }
}

TEST(ArithmeticCoder, BitPositionCountsFromEachBytesLeastSignificantBit)
{
    const int bits[] = { 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0 };
    std::vector<std::uint8_t> buffer(2, 0x5A);
    std::uint64_t position = 0;
    for (const int bit : bits)
        ASSERT_EQ(ac_put_bit(bit, 11, &position, buffer.data()), 0);
    EXPECT_EQ(ac_put_bit(1, 11, &position, buffer.data()), 1);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t> { 0x81, 0x5B })); // 0x5A keeps its bits past the limit
    std::uint32_t value = 0;
    position = 0;
    for (int i = 0; i < 13; ++i)
        ac_get_bit(&value, 11, buffer.data(), &position);
    EXPECT_EQ(value, 0b1000000111000u); // 0 at and past the limit
}

TEST(ArithmeticCoder, FullBufferStopsAtTheFirstBitPastItsLimitAndKeepsTheBitsWritten)
{
    std::mt19937 random(3);
    std::vector<Symbol> symbols;
    for (int i = 0; i < 400; ++i)
        symbols.push_back(
            { static_cast<std::uint32_t>(1 + random() % 0xFFFF), static_cast<int>(random() & 1) });
    std::vector<std::uint8_t> whole;
    std::uint64_t wholeBits = 0;
    ASSERT_EQ(encode(symbols, &whole, 1 << 16, &wholeBits), 0);
    ASSERT_GT(wholeBits, 40u);
    std::vector<std::uint8_t> cut;
    std::uint64_t cutBits = 0;
    EXPECT_EQ(encode(symbols, &cut, 37, &cutBits), 1);
    EXPECT_EQ(cutBits, 37u);
    for (std::uint64_t bit = 0; bit < 37; ++bit)
        EXPECT_EQ((cut[bit / 8] >> (bit % 8)) & 1, (whole[bit / 8] >> (bit % 8)) & 1) << bit;
    EXPECT_EQ(cut[37 / 8] >> (37 % 8), 0);
}

} // namespace
