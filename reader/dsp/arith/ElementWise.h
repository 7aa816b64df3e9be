// Loops shared by the element-wise members: each applies a per-element rule over the first
// `length` elements in ascending order and returns 0; a length of 0 or below writes nothing.
// Every element is read before the same element of the destination is written, so a destination
// may be one of the sources.
#pragma once

#include "reader/dsp/frame/DspFrame.h"

namespace dsp::detail {

template <typename Source, typename Destination, typename Rule>
int mapElements(const Source* source, Destination* destination, int length, Rule rule) noexcept
{
    for (int i = 0; i < length; ++i)
        destination[i] = rule(source[i]);
    return kDspOk;
}

template <typename Source, typename Destination, typename Rule>
int mapElementPairs(
    const Source* first, const Source* second, Destination* destination, int length, Rule rule) noexcept
{
    for (int i = 0; i < length; ++i)
        destination[i] = rule(first[i], second[i]);
    return kDspOk;
}

} // namespace dsp::detail
