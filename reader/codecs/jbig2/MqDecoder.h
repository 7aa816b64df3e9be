// The MQ arithmetic decoder of JBIG2 generic regions, with the C register held inverted as the
// standard's decoder procedures keep it. DECODE is inline: the region decoder calls it per pixel.
#pragma once

#include "reader/codecs/jbig2/Jbig2BitReader.h"
#include "reader/codecs/jbig2/MqTables.h"

#include <cstdint>

struct MqDecoder {
    std::uint32_t C = 0;
    std::uint32_t A = 0; // 16 bits used
    int CT = 0;
    std::uint8_t B = 0; // the last byte read
    bool marker = false; // a marker was met: no more bytes are read
    BitReader* reader = nullptr;
};

void mq_decoder_init(MqDecoder* decoder) noexcept;
void mq_byte_in(MqDecoder* decoder) noexcept;

// One decision in context cx; mps and state are the context tables (a state is 4 × its row).
inline int mq_decode(MqDecoder* d, std::uint8_t* mps, std::uint8_t* state, std::uint32_t cx) noexcept
{
    const std::uint32_t* row = kMqStates + state[cx];
    const std::uint32_t qe = row[kMqQe];
    int symbol;
    d->A -= qe;
    if ((d->C >> 16) < d->A) {
        if (d->A & 0x8000)
            return mps[cx];
        // MPS exchange: the MPS interval has become the smaller one.
        if (d->A < qe) {
            symbol = 1 - mps[cx];
            mps[cx] = static_cast<std::uint8_t>(mps[cx] ^ row[kMqSwitch]);
            state[cx] = static_cast<std::uint8_t>(row[kMqNlps]);
        } else {
            symbol = mps[cx];
            state[cx] = static_cast<std::uint8_t>(row[kMqNmps]);
        }
    } else {
        d->C -= d->A << 16;
        // LPS exchange: the LPS interval decodes as the MPS when it is the larger one.
        if (d->A < qe) {
            symbol = mps[cx];
            state[cx] = static_cast<std::uint8_t>(row[kMqNmps]);
        } else {
            symbol = 1 - mps[cx];
            mps[cx] = static_cast<std::uint8_t>(mps[cx] ^ row[kMqSwitch]);
            state[cx] = static_cast<std::uint8_t>(row[kMqNlps]);
        }
        d->A = qe;
    }
    do {
        if (d->CT == 0)
            mq_byte_in(d);
        d->A <<= 1;
        d->C <<= 1;
        --d->CT;
    } while ((d->A & 0x8000) == 0);
    return symbol;
}
