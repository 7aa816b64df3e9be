// Run-time choice between the baseline and the AVX2 kernels (see Mp3Simd.h).
#include "Mp3Simd.h"

#include <atomic>

namespace mp3 {
namespace {

std::atomic<bool> avx2Enabled { true };

bool cpuHasAvx2()
{
#if MP3_HAVE_AVX2_KERNELS
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

} // namespace

bool avx2KernelsActive()
{
    return cpuHasAvx2() && avx2Enabled.load(std::memory_order_relaxed);
}

void setAvx2KernelsEnabled(bool enabled)
{
    avx2Enabled.store(enabled, std::memory_order_relaxed);
}

} // namespace mp3
