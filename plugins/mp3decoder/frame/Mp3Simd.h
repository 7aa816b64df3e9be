// The hot loops of the frame decoder exist in up to three builds of the same integer arithmetic:
// a baseline one, one for AVX2 and one for AVX-512 (signed 32 x 32 -> 64-bit multiplies on four
// or eight lanes). The best set the CPU runs is chosen once, while the library's static objects
// are initialised, and reached through one table of function pointers: no per-call CPU check,
// and no ifunc resolvers (which run before a sanitizer runtime is up). Every set gives the same
// integers; the tests switch sets to check that bit for bit. MP3_NO_X86_KERNELS builds the
// baseline set alone.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(MP3_NO_X86_KERNELS)
#define MP3_HAVE_X86_KERNELS 1
#define MP3_AVX2_KERNEL __attribute__((target("avx2")))
#define MP3_AVX512_KERNEL __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))
#else
#define MP3_HAVE_X86_KERNELS 0
#endif

namespace mp3 {

enum class KernelLevel { Baseline, Avx2, Avx512 };

struct Kernels {
    KernelLevel level;
    // Alias reduction over `aliasBoundaries` subband boundaries, then per subband below
    // `transforms` the inverse transform (long below `longSubbands`, three short ones above) and
    // the overlap-add into out[slot * 32 + subband]; see ippsMDCTInv_MP3_32s.
    void (*hybrid)(int32_t* spectrum, int32_t* out, int32_t* overlap, int aliasBoundaries, int longSubbands,
        int transforms, int blockType);
    // One polyphase synthesis step; see ippsSynthPQMF_MP3_32s16s. position is the new one.
    void (*synthesize)(const int32_t* subbands, int32_t* history, int position, short* pcm, int stride);
    // Middle/side on [start, end); returns the first line it left to the caller.
    int (*middleSide)(int32_t* left, int32_t* right, int start, int end);
    // Requantisation of one band's values in place; see _sReqCore_MP3_32s_I.
    int (*requantise)(int32_t* values, int count, int quarterExponent);
};

namespace detail {
extern std::atomic<const Kernels*> activeKernels;
}

// The set in use: a relaxed load of a pointer fixed at start-up (tests may switch it while no
// other thread decodes).
inline const Kernels& kernels()
{
    return *detail::activeKernels.load(std::memory_order_relaxed);
}

// The best set this CPU runs.
KernelLevel bestKernelLevel();

// Switches to `level` for tests and benchmarks; false (and no change) when the CPU lacks it.
bool setKernelLevel(KernelLevel level);

inline KernelLevel kernelLevel()
{
    return kernels().level;
}

const char* kernelLevelName(KernelLevel level);

} // namespace mp3
