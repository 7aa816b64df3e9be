#include "writers/ccf/MqEncoder.h"

#include "writers/ccf/QeTable.h"

namespace ccfgen {

MqEncoder::MqEncoder() = default;

void MqEncoder::encode(MqContexts& contexts, std::size_t cx, int bit)
{
    if (bit == contexts.mps(cx))
        codeMps(contexts, cx);
    else
        codeLps(contexts, cx);
}

void MqEncoder::codeMps(MqContexts& contexts, std::size_t cx)
{
    const QeRow& row = kQeTable[contexts.state(cx)];
    m_a -= row.qe;
    if ((m_a & 0x8000) == 0) {
        // The interval got too small: the MPS takes the larger of the two sub-intervals.
        if (m_a < row.qe)
            m_a = row.qe;
        else
            m_c += row.qe;
        contexts.state(cx) = row.nextMps;
        renormalise();
    } else {
        m_c += row.qe;
    }
}

void MqEncoder::codeLps(MqContexts& contexts, std::size_t cx)
{
    const QeRow& row = kQeTable[contexts.state(cx)];
    m_a -= row.qe;
    if (m_a < row.qe)
        m_c += row.qe;
    else
        m_a = row.qe;
    if (row.switchMps)
        contexts.mps(cx) = static_cast<uint8_t>(1 - contexts.mps(cx));
    contexts.state(cx) = row.nextLps;
    renormalise();
}

void MqEncoder::renormalise()
{
    do {
        m_a = (m_a << 1) & 0xFFFF;
        m_c <<= 1;
        --m_ct;
        if (m_ct == 0)
            byteOut();
    } while ((m_a & 0x8000) == 0);
}

void MqEncoder::byteOut()
{
    uint8_t& last = m_out.back();
    if (last == 0xFF) {
        // Bit stuffing: after 0xFF only 7 bits go out, so no marker can appear in the code.
        m_out.push_back(static_cast<uint8_t>(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
        return;
    }
    if (m_c < 0x8000000) {
        m_out.push_back(static_cast<uint8_t>(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
        return;
    }
    // A carry: it goes into the byte already written.
    ++last;
    if (last == 0xFF) {
        m_c &= 0x7FFFFFF;
        m_out.push_back(static_cast<uint8_t>(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
    } else {
        m_out.push_back(static_cast<uint8_t>(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
    }
}

void MqEncoder::setBits()
{
    // Sets as many low bits of C as the interval allows, so the decoder needs the fewest bytes.
    const uint32_t top = m_c + m_a;
    m_c |= 0xFFFF;
    if (m_c >= top)
        m_c -= 0x8000;
}

std::vector<uint8_t> MqEncoder::finish()
{
    setBits();
    m_c <<= m_ct;
    byteOut();
    m_c <<= m_ct;
    byteOut();
    if (m_out.back() != 0xFF)
        m_out.push_back(0xFF);
    m_out.push_back(0xAC);
    std::vector<uint8_t> code(m_out.begin() + 1, m_out.end());
    m_out.assign(1, 0);
    return code;
}

} // namespace ccfgen
