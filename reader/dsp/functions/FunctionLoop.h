// The loop of the one-argument functions with a domain (logarithms, roots): an element outside
// the domain sets the status to -2 and leaves its result unwritten (in place the element keeps
// its value), and every other element is still computed.
#pragma once

#include "reader/dsp/frame/DspFrame.h"

#include <cstdint>

namespace dsp::detail {

template <typename InDomain, typename Rule>
int mapWithDomain(
    const std::int16_t* source, std::int16_t* destination, int length, InDomain inDomain, Rule rule) noexcept
{
    int status = kDspOk;
    for (int i = 0; i < length; ++i) {
        const std::int16_t x = source[i];
        if (!inDomain(x)) {
            status = kDspOutOfDomain;
            continue;
        }
        destination[i] = rule(x);
    }
    return status;
}

// Bisection over a threshold table of 16 (or 8) entries: the number of k >= 1 with x > T[k]
// (or x >= T[k] when `orEqual`); entry 0 is never compared.
inline int countAbove(std::int32_t x, const std::int32_t* thresholds, int size, bool orEqual = false) noexcept
{
    const auto above = [&](int k) { return orEqual ? x >= thresholds[k] : x > thresholds[k]; };
    int i = 0;
    for (int step = size / 2; step >= 1; step /= 2) {
        if (above(i + step))
            i += step;
    }
    return i;
}

} // namespace dsp::detail
