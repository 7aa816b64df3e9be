/*
 * Copies and fills by element count through the standard algorithms, returning kDspOk whether or
 * not the length let anything be written.
 */
#include "reader/dsp/copy/DspCopyFill.h"

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>

namespace dsp {

int dspCopy_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    if (length >= 1)
        std::copy_n(source, length, destination);
    return kDspOk;
}

int dspFill_16s(std::int16_t value, std::int16_t* destination, int length) noexcept
{
    if (length >= 1)
        std::fill_n(destination, length, value);
    return kDspOk;
}

} // namespace dsp
