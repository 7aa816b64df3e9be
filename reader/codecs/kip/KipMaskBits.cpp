// Bit counts of colour masks.
#include "reader/codecs/kip/KipMaskBits.h"

int bitCount32(std::uint32_t mask) noexcept
{
    int count = 0;
    // Each round clears the lowest set bit: 0b1100 becomes 0b1000, then 0, giving 2.
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

int lowestBit32(std::uint32_t mask) noexcept
{
    // A zero mask would never end the loop below.
    if (mask == 0)
        return -1;
    int position = 0;
    for (; (mask & 1) == 0; mask >>= 1)
        ++position;
    return position;
}
