// Deterministic pictures for fixtures: noise, text-like pages and grey planes, each drawn from a
// seed so that a fixture is the same on every run and machine.
#pragma once

#include "writers/ccf/Images.h"

#include <cstdint>

namespace ccfgen {

// A small fixed pseudo-random sequence (64-bit xorshift), the same everywhere.
class FixtureRandom {
public:
    explicit FixtureRandom(uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<uint32_t>(m_state >> 32);
    }
    // 0 to bound - 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint32_t>(bound)); }

private:
    uint64_t m_state;
};

// Each pixel black with a chance of `blackPercent` in 100.
Bitmap randomBitmap(int width, int height, uint64_t seed, int blackPercent = 50);

// Lines of glyph-like marks (strokes in small cells) on a white page with margins: long white
// runs, repeated rows and the shapes the templates meet on real pages.
Bitmap textLikeBitmap(int width, int height, uint64_t seed);

// A smooth grey picture (gradients and a disc) with some noise, reduced to `bits` bits (values 0
// to 2^bits - 1).
GreyImage greyPicture(int width, int height, int bits, uint64_t seed);

} // namespace ccfgen
