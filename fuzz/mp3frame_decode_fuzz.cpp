// Fuzz target for the Layer III frame decoder: arbitrary bytes through the ring and
// DecodeMP3Frame, fed in chunks whose size comes from the input's last byte (so that frames also
// straddle refills and the ring's wrap). The first byte chooses the kernel set
// (support/KernelChoice.h); the stream is what follows it.
#include "Mp3FrameDecoder.h"

#include "support/KernelChoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    chooseKernelSet(data[0]);
    ++data;
    --size;
    const size_t chunk = 1 + (size_t(data[size - 1]) * 37) % 2048;
    auto ring = std::make_unique<MP3BitStream>();
    auto state = std::make_unique<MP3DecoderState>();
    InitMP3Decoder(state.get(), ring.get(), 1);
    // Start near the ring's end so that wrapping is exercised from the first frame.
    std::vector<char> filler(MP3BitStream::kSize - 700, 0);
    PutStreamBytes(ring.get(), filler.data(), static_cast<int>(filler.size()));
    GetStreamBytes(ring.get(), filler.data(), static_cast<int>(filler.size()));
    std::vector<short> pcm(kMP3MaxPcmPerFrame);
    size_t fed = 0;
    for (int calls = 0; calls < 4096; ++calls) {
        const int status = DecodeMP3Frame(ring.get(), pcm.data(), state.get());
        // A decoded frame yields its samples whether or not it was concealed.
        if (status == kMP3FrameDecoded
            && (state->concealed < kMP3NotConcealed || state->concealed > kMP3BadMainData
                || (state->pcmCount != 0 && state->pcmCount != 1152 && state->pcmCount != 2304)))
            __builtin_trap();
        if (status == kMP3NeedMoreData || status == kMP3NoSync) {
            if (fed >= size)
                break;
            const size_t n = std::min(chunk, size - fed);
            fed += static_cast<size_t>(
                PutStreamBytes(ring.get(), reinterpret_cast<const char*>(data + fed), static_cast<int>(n)));
        }
        if (StreamBytesRemaining(ring.get()) < 0 || StreamBytesRemaining(ring.get()) > MP3BitStream::kSize)
            __builtin_trap();
    }
    return 0;
}
