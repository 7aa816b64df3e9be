// The bilevel arithmetic (MQ) encoder of ITU-T T.88 Annex E.2, written from the standard's
// procedures: INITENC, ENCODE (CODEMPS, CODELPS), RENORME, BYTEOUT with bit stuffing after 0xFF,
// and FLUSH with SETBITS, ending with the 0xFF 0xAC marker.
#pragma once

#include <cstdint>
#include <vector>

namespace ccfgen {

// The adaptive state of a set of contexts: per context the row of the probability table and the
// more probable symbol. Every context starts in row 0 with MPS 0.
class MqContexts {
public:
    explicit MqContexts(std::size_t count)
        : m_state(count, 0)
        , m_mps(count, 0)
    {
    }
    uint8_t& state(std::size_t cx) { return m_state.at(cx); }
    uint8_t& mps(std::size_t cx) { return m_mps.at(cx); }
    std::size_t size() const { return m_state.size(); }

private:
    std::vector<uint8_t> m_state;
    std::vector<uint8_t> m_mps;
};

class MqEncoder {
public:
    MqEncoder(); // INITENC
    // ENCODE: codes `bit` (0 or 1) in context `cx` of `contexts`.
    void encode(MqContexts& contexts, std::size_t cx, int bit);
    // FLUSH: ends the code and returns the coded bytes; the encoder is spent afterwards.
    std::vector<uint8_t> finish();

private:
    void codeMps(MqContexts& contexts, std::size_t cx);
    void codeLps(MqContexts& contexts, std::size_t cx);
    void renormalise();
    void byteOut();
    void setBits();

    uint32_t m_a = 0x8000; // interval size, 16 bits used
    uint32_t m_c = 0; // code register: fraction in bits 0-15, output byte in 19-26, carry in 27
    int m_ct = 12; // shifts left before the next byte goes out
    // The bytes written so far, behind a placeholder for the byte before the start: no carry
    // reaches it (the interval lies below 2^27 at the first byte out), and finish() drops it.
    std::vector<uint8_t> m_out { 0 };
};

} // namespace ccfgen
