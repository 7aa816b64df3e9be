// The choice of kernel set (see Mp3Simd.h) and the tables of each set.
#include "Mp3Simd.h"

#include "Mp3KernelSets.h"

namespace mp3 {
namespace {

// Entries are positional and must follow the member order of Kernels. The baseline middleSide
// hands back start untouched, so the caller's scalar loop does the whole segment.
const Kernels kBaselineKernels = { KernelLevel::Baseline, baseline::hybrid, baseline::synthesize,
    baseline::middleSide, baseline::requantise };
#if MP3_HAVE_X86_KERNELS
const Kernels kAvx2Kernels
    = { KernelLevel::Avx2, avx2::hybrid, avx2::synthesize, avx2::middleSide, avx2::requantise };
// Middle/side has no 512-bit build, so this set borrows the AVX2 one.
const Kernels kAvx512Kernels
    = { KernelLevel::Avx512, avx512::hybrid, avx512::synthesize, avx2::middleSide, avx512::requantise };
#endif

const Kernels* kernelsFor(KernelLevel level)
{
    switch (level) {
#if MP3_HAVE_X86_KERNELS
    case KernelLevel::Avx512:
        return &kAvx512Kernels;
    case KernelLevel::Avx2:
        return &kAvx2Kernels;
#endif
    default:
        return &kBaselineKernels;
    }
}

KernelLevel detectLevel()
{
#if MP3_HAVE_X86_KERNELS
    // The checks include the operating system's support for the wider registers.
    __builtin_cpu_init();
    // Widest set first; all four features are required because the AVX-512 kernels are compiled
    // for all of them.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return KernelLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return KernelLevel::Avx2;
#endif
    return KernelLevel::Baseline;
}

// Constant-initialised, so decoding during another library's start-up finds the baseline set.
const KernelLevel kBestLevel = detectLevel();
// Initialised for its side effect, after kBestLevel because definitions in one file initialise in
// order.
[[maybe_unused]] const bool kChosen = setKernelLevel(kBestLevel);

} // namespace

namespace detail {
std::atomic<const Kernels*> activeKernels { &kBaselineKernels };
}

KernelLevel bestKernelLevel()
{
    return kBestLevel;
}

bool setKernelLevel(KernelLevel level)
{
    // Relies on KernelLevel ascending: Avx512 (2) on an AVX2 machine (1) is refused. Detecting
    // afresh avoids depending on kBestLevel being initialised.
    if (static_cast<int>(level) > static_cast<int>(detectLevel()))
        return false;
    // Relaxed order suffices, since the tables are constant and nothing else is published with the
    // pointer.
    detail::activeKernels.store(kernelsFor(level), std::memory_order_relaxed);
    return true;
}

const char* kernelLevelName(KernelLevel level)
{
    switch (level) {
    case KernelLevel::Avx512:
        return "avx512";
    case KernelLevel::Avx2:
        return "avx2";
    default:
        return "baseline";
    }
}

} // namespace mp3
