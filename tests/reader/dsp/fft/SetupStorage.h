// Caller-owned arrays behind the transforms' setup records, sized for the largest order.
#pragma once

#include "reader/dsp/fft/DspFftAnyLength.h"
#include "reader/dsp/fft/DspFftTables.h"
#include "reader/dsp/fft/DspMdct.h"

#include <array>
#include <cstdint>

namespace fftref {

// The arrays and the record that points into them live in one object, so a copied or moved object
// would carry a record still aimed at the source's arrays. Build it in place and keep it alive as
// long as setup is used.
struct MdctSetupStorage {
    explicit MdctSetupStorage(int order)
    {
        // All six tables hold one recognisable value before the init runs, so an entry the init
        // leaves alone can be told from a computed one.
        rotationCos.fill(kUnset);
        rotationSin.fill(kUnset);
        for (auto* table : { &cos1, &sin1, &cos3, &sin3 })
            table->fill(kUnset);
        setup = { 0, rotationCos.data(), rotationSin.data(), 0, cos1.data(), sin1.data(), cos3.data(),
            sin3.data() };
        dsp::dspMdctInitSpec(&setup, order);
    }
    static constexpr std::int16_t kUnset = 0x5A5A;
    std::array<std::int16_t, 1024> rotationCos {};
    std::array<std::int16_t, 1024> rotationSin {};
    std::array<std::int16_t, 127> cos1 {}, sin1 {}, cos3 {}, sin3 {};
    dsp::DspMdctSpec setup {};
};

struct FftSetupStorage {
    explicit FftSetupStorage(int order)
    {
        setup = { 0, cos1.data(), sin1.data(), cos3.data(), sin3.data() };
        dsp::dspFftInitSpec(&setup, order);
    }
    // The returned record points into this object's arrays, so it is usable only while the object
    // lives.
    dsp::DspFftTwiddles twiddles() const { return { cos1.data(), sin1.data(), cos3.data(), sin3.data() }; }
    std::array<std::int16_t, 511> cos1 {}, sin1 {}, cos3 {}, sin3 {};
    dsp::DspFftSpec setup {};
};

struct RealFftSetupStorage {
    explicit RealFftSetupStorage(int order)
    {
        setup = { 0, splitCos.data(), splitSin.data() };
        dsp::dspRealFftInitSpec(&setup, order);
    }
    std::array<std::int16_t, 2048> splitCos {}, splitSin {};
    dsp::DspRealFftSpec setup {};
};

} // namespace fftref
