/*
 * Clears sample arrays; the count guard keeps std::fill from a reversed range.
 */
#include "reader/dsp/SampleFill16s.h"

#include <algorithm>

namespace dsp {

int zeroSamples16s(std::int16_t* samples, int count) noexcept
{
    if (count > 0)
        std::fill(samples, samples + count, std::int16_t { 0 });
    return 0;
}

} // namespace dsp
