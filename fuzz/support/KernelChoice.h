// The MP3 fuzz targets take their first byte as the choice of the frame decoder's kernel set, so
// that every set is fuzzed (the best one alone would leave the baseline loops unreached): 0, 3, 6...
// the baseline set, 1, 4, 7... AVX2, the rest AVX-512. A set the CPU lacks falls back to the best
// one it runs.
#pragma once

#include "Mp3Simd.h"

#include <cstdint>

inline void chooseKernelSet(std::uint8_t selector)
{
    static const mp3::KernelLevel levels[]
        = { mp3::KernelLevel::Baseline, mp3::KernelLevel::Avx2, mp3::KernelLevel::Avx512 };
    if (!mp3::setKernelLevel(levels[selector % 3]))
        mp3::setKernelLevel(mp3::bestKernelLevel());
}
