// The MQ encoder against a small decoder written here from the coding standard's decoding
// procedures (INITDEC, BYTEIN, DECODE with the exchanges, RENORMD) in their plain form, not the
// inverted-register form a fast decoder uses; and against the standard's published test sequence.
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/MqEncoder.h"
#include "writers/ccf/QeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using ccfgen::kQeTable;
using ccfgen::MqContexts;

class PlainMqDecoder {
public:
    explicit PlainMqDecoder(const std::vector<uint8_t>& code)
        : m_code(code)
    {
        m_b = byteAt(0);
        m_c = static_cast<uint32_t>(m_b) << 16;
        byteIn();
        m_c <<= 7;
        m_ct -= 7;
        m_a = 0x8000;
    }

    int decode(MqContexts& contexts, std::size_t cx)
    {
        const ccfgen::QeRow& row = kQeTable[contexts.state(cx)];
        const int mps = contexts.mps(cx);
        int bit = mps;
        m_a -= row.qe;
        if ((m_c >> 16) < row.qe) {
            // The lower sub-interval: the LPS unless the exchange gave it to the MPS.
            if (m_a < row.qe) {
                contexts.state(cx) = row.nextMps;
            } else {
                bit = 1 - mps;
                if (row.switchMps)
                    contexts.mps(cx) = static_cast<uint8_t>(1 - mps);
                contexts.state(cx) = row.nextLps;
            }
            m_a = row.qe;
            renormalise();
        } else {
            m_c -= static_cast<uint32_t>(row.qe) << 16;
            if ((m_a & 0x8000) == 0) {
                if (m_a < row.qe) {
                    bit = 1 - mps;
                    if (row.switchMps)
                        contexts.mps(cx) = static_cast<uint8_t>(1 - mps);
                    contexts.state(cx) = row.nextLps;
                } else {
                    contexts.state(cx) = row.nextMps;
                }
                renormalise();
            }
        }
        return bit;
    }

private:
    uint8_t byteAt(std::size_t pos) const { return pos < m_code.size() ? m_code[pos] : 0xFF; }

    void byteIn()
    {
        if (m_b == 0xFF) {
            if (byteAt(m_bp + 1) > 0x8F) {
                // A marker ends the code: feed 1 bits from now on.
                m_c += 0xFF00;
                m_ct = 8;
            } else {
                ++m_bp;
                m_b = byteAt(m_bp);
                m_c += static_cast<uint32_t>(m_b) << 9;
                m_ct = 7;
            }
        } else {
            ++m_bp;
            m_b = byteAt(m_bp);
            m_c += static_cast<uint32_t>(m_b) << 8;
            m_ct = 8;
        }
    }

    void renormalise()
    {
        do {
            if (m_ct == 0)
                byteIn();
            m_a = (m_a << 1) & 0xFFFF;
            m_c <<= 1;
            --m_ct;
        } while ((m_a & 0x8000) == 0);
    }

    const std::vector<uint8_t>& m_code;
    std::size_t m_bp = 0;
    uint8_t m_b = 0;
    uint32_t m_a = 0;
    uint32_t m_c = 0;
    int m_ct = 0;
};

struct Symbol {
    std::size_t cx;
    int bit;
};

struct SequenceCase {
    const char* name;
    std::size_t contexts;
    int count;
    int onePercent; // chance of a 1
    uint64_t seed;
};

std::vector<Symbol> makeSequence(const SequenceCase& c)
{
    ccfgen::FixtureRandom random(c.seed);
    std::vector<Symbol> symbols;
    for (int i = 0; i < c.count; ++i) {
        const std::size_t cx = static_cast<std::size_t>(random.below(static_cast<int>(c.contexts)));
        // Each context leans its own way, so that the states move apart.
        const int percent = (cx % 2) ? 100 - c.onePercent : c.onePercent;
        symbols.push_back({ cx, random.below(100) < percent ? 1 : 0 });
    }
    return symbols;
}

class MqRoundTrip : public testing::TestWithParam<SequenceCase> { };

TEST_P(MqRoundTrip, StuffsBitsAndDecodesWithOrWithoutTheEndMarker)
{
    const SequenceCase& c = GetParam();
    const std::vector<Symbol> symbols = makeSequence(c);
    MqContexts encoding(c.contexts);
    ccfgen::MqEncoder encoder;
    for (const Symbol& s : symbols)
        encoder.encode(encoding, s.cx, s.bit);
    const std::vector<uint8_t> code = encoder.finish();

    ASSERT_GE(code.size(), 2u);
    EXPECT_EQ(code[code.size() - 2], 0xFF);
    EXPECT_EQ(code.back(), 0xAC);
    // Bit stuffing: inside the code a 0xFF is never followed by a byte above 0x8F.
    for (std::size_t i = 0; i + 2 < code.size(); ++i) {
        if (code[i] == 0xFF) {
            ASSERT_LE(code[i + 1], 0x8F) << "at byte " << i;
        }
    }

    // Without the end marker a decoder that reads 0xFF past the end decodes the same symbols.
    const std::vector<uint8_t> unmarked(code.begin(), code.end() - 2);
    for (const std::vector<uint8_t>* bytes : { &code, &unmarked }) {
        MqContexts decoding(c.contexts);
        PlainMqDecoder decoder(*bytes);
        for (std::size_t i = 0; i < symbols.size(); ++i)
            ASSERT_EQ(decoder.decode(decoding, symbols[i].cx), symbols[i].bit)
                << "symbol " << i << (bytes == &unmarked ? " without the end marker" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, MqRoundTrip,
    testing::Values(SequenceCase { "one_symbol", 1, 1, 100, 1 }, SequenceCase { "all_zero", 1, 5000, 0, 2 },
        SequenceCase { "all_one_against_the_start", 1, 5000, 100, 3 },
        SequenceCase { "even_chances", 1, 20000, 50, 4 },
        SequenceCase { "skewed_four_contexts", 4, 20000, 3, 5 },
        SequenceCase { "many_contexts", 1024, 50000, 20, 6 },
        SequenceCase { "nearly_certain", 2, 50000, 1, 7 }),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// The coding standard's test sequence: 256 bits in one context give these 30 bytes, the last two
// the 0xFF 0xAC that ends the code.
TEST(MqEncoder, CodesTheStandardTestSequence)
{
    const uint8_t input[32] = { 0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87, 0x2A, 0xAA,
        0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7, 0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46,
        0xA3, 0xBF };
    const std::vector<uint8_t> expected
        = { 0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20, 0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86,
              0xF4, 0x31, 0x7F, 0xFF, 0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC };
    MqContexts contexts(1);
    ccfgen::MqEncoder encoder;
    for (uint8_t byte : input)
        for (int bit = 7; bit >= 0; --bit)
            encoder.encode(contexts, 0, (byte >> bit) & 1);
    EXPECT_EQ(encoder.finish(), expected);
}

} // namespace
