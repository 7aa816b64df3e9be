// A whole tune read from an opened decoder, as the audio thread reads it but without a device:
// the stereo frames it delivers call after call, until it says its audio data is exhausted.
#pragma once

#include "plugins/api/TuneDeckDecoder.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace decodertest {

// Calls readSamples for `framesPerCall` frames until it returns false or delivers nothing, or
// until `limitFrames` frames have come (-1: no limit). `onCall(got, more)` sees what each call
// returned. Returns the samples, interleaved left and right.
inline std::vector<short> decodeAll(TuneDeckDecoder& decoder, long framesPerCall, long limitFrames = -1,
    const std::function<void(long got, bool more)>& onCall = {})
{
    std::vector<short> pcm;
    std::vector<short> buffer(size_t(2 * framesPerCall));
    for (;;) {
        long got = -1;
        const bool more = decoder.readSamples(buffer.data(), framesPerCall, got);
        if (onCall)
            onCall(got, more);
        got = std::clamp(got, 0L, framesPerCall);
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + 2 * got);
        if (!more || got == 0 || (limitFrames >= 0 && long(pcm.size() / 2) >= limitFrames))
            return pcm;
    }
}

} // namespace decodertest
